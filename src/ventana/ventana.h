#pragma once
// The window "main": a GTK window holding the web view that shows the embedded interface.
//
// - The page is served by the program's own scheme (cuenzo://app/) from the embedded table, with the
//   content security policy as a response header; nothing outside the table is served.
// - The page reaches the host only through the script message handler with reply "cuenzo":
//   window.webkit.messageHandlers.cuenzo.postMessage({comando, args}) resolves with the JSON text of
//   {"ok": result} or {"error": text} (text, so that the keys keep their order). The table's commands go to the dispatcher; task answers come back to the main
//   thread before they reach the page. The shell operations ("plugin:updater|check",
//   "plugin:updater|download_and_install", "plugin:process|restart") run on a thread of their own;
//   their progress reaches the page as the window event "cuenzo-actualizacion" whose `detail` is
//   {"event": "Started"|"Progress"|"Finished", "data": ...}. Any other "plugin:" name is refused.
//   Only a page on the program's own origin is answered.
// - Navigation off the origin, new windows, downloads and permission requests are refused.
// - The web view's storage (local storage) lives in a folder of its own that persists.
// - The page's print opens the GTK print dialog (whose "Print to File" saves a PDF); in test mode it
//   goes without a dialog to the PDF file "impresion.pdf" of the test folder, so a walk can read it.
// Everything here runs on the main thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "comandos/despachador.h"
#include "nucleo/hilos.h"
#include "nucleo/json.h"
#include "nucleo/respuesta.h"
#include "recursos.h"

namespace cuenzo::ventana {

// The generated configuration the window is built from.
struct ContextoGenerado {
  std::string titulo, etiqueta, direccion, politica;
  int ancho = 0, alto = 0, ancho_minimo = 0, alto_minimo = 0;
  const recursos::Tabla* pagina = nullptr;
  const recursos::Tabla* iconos = nullptr;
};

// Builds it from the build configuration and the embedded tables; an error text when the page is
// missing from the table.
Resultado<ContextoGenerado> construir_contexto();

struct OpcionesVentana {
  bool prueba = false;          // test mode: never shown (unless automation), no taskbar entry
  bool automatizacion = false;  // driven by WebKitWebDriver (test mode only)
  std::filesystem::path carpeta_web;    // the web view's persistent storage
  std::filesystem::path carpeta_cache;  // its caches
  // Test mode only: the page's print goes without a dialog to this PDF file (empty: the print dialog).
  std::filesystem::path impresion_prueba;
};

// A shell operation: answers none when the name is not one it serves; may block; `emitir` sends one
// progress event to the page. Called on a worker thread.
using OperacionShell =
    std::function<std::optional<Respuesta>(const std::string& nombre, const Json& args,
                                           const std::function<void(const Json&)>& emitir)>;

class Ventana {
 public:
  // A shell operation runs on a thread of `hilos`, which must outlive the window.
  Ventana(const ContextoGenerado& contexto, const OpcionesVentana& opciones, Despachador& despachador,
          OperacionShell operaciones, ArrancadorHilos& hilos);
  Ventana(const Ventana&) = delete;
  Ventana& operator=(const Ventana&) = delete;

  GtkWindow* gtk() const { return ventana_; }
  // Shows the window and gives it the focus.
  void mostrar();
  // The same for a later start on these data, with its startup notification id (may be empty).
  void presentar(const std::string& arranque);
  // Sends a window event to the page (main thread).
  void emitir_evento(const std::string& nombre, const Json& detalle);

  // Signal handlers (public for the C callbacks).
  void servir(WebKitURISchemeRequest* pedido);
  bool recibir(JSCValue* valor, WebKitScriptMessageReply* respuesta);

 private:
  const ContextoGenerado& contexto_;
  OpcionesVentana opciones_;
  Despachador& despachador_;
  OperacionShell operaciones_;
  ArrancadorHilos& hilos_;
  GtkWindow* ventana_ = nullptr;
  WebKitWebView* vista_ = nullptr;
  WebKitWebContext* contexto_web_ = nullptr;
};

}  // namespace cuenzo::ventana
