#pragma once
// The real file dialogs: GtkFileChooserNative (the desktop portal where there is one, else GTK's own
// dialog), run asynchronously on the main thread without a nested main loop, while the calling
// worker thread waits for the answer. A save dialog confirms overwriting an existing file; filters
// match extensions in any case.
//
// Contract (Dialogos): called from a worker thread; blocks until the user answers; none means
// cancelled (also a choice that is not a local file, and every dialog once the window is closing).
// Called on the main thread it would wait for itself, so it answers none at once.
#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "nucleo/servicios.h"

namespace cuenzo::ventana {

// The GTK filter of a dialog filter: its name, and each extension matched in any case.
GtkFileFilter* crear_filtro(const FiltroArchivo& filtro);

class DialogosGtk final : public Dialogos {
 public:
  explicit DialogosGtk(std::thread::id hilo_principal) : hilo_principal_(hilo_principal) {}

  // The window the dialogs belong to (set once it exists; main thread).
  void fijar_ventana(GtkWindow* ventana) { ventana_ = ventana; }
  // Cancels the open dialogs and every later one (the window is closing).
  void cerrar();

  std::optional<std::filesystem::path> guardar(const std::string& titulo, const std::string& nombre_sugerido,
                                               const std::vector<FiltroArchivo>& filtros) override;
  std::optional<std::filesystem::path> abrir(const std::string& titulo,
                                             const std::vector<FiltroArchivo>& filtros) override;

  // Used by the main-thread side of a dialog.
  struct Pedido;
  GtkWindow* ventana_para_dialogos() const { return ventana_; }
  void entregar(Pedido* pedido, std::optional<std::filesystem::path> respuesta);

 private:
  std::optional<std::filesystem::path> preguntar(bool guardar, const std::string& titulo,
                                                 const std::string& nombre_sugerido,
                                                 const std::vector<FiltroArchivo>& filtros);
  std::thread::id hilo_principal_;
  GtkWindow* ventana_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cambio_;
  bool cerrando_ = false;
};

}  // namespace cuenzo::ventana
