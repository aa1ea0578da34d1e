#include "ventana/ventana.h"

#include <gtk/gtkunixprint.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "config/configuracion.h"
#include "config/ventana.h"
#include "nucleo/json_escrito.h"
#include "ventana/politicas.h"
#include "nucleo/hilos.h"

namespace cuenzo::ventana {

namespace cv = cuenzo::config::ventana;

Resultado<ContextoGenerado> construir_contexto() {
  ContextoGenerado c;
  c.titulo = std::string(cuenzo::config::nombre);
  c.etiqueta = std::string(cv::etiqueta);
  c.direccion = direccion_pagina();
  c.ancho = cv::ancho;
  c.alto = cv::alto;
  c.ancho_minimo = cv::ancho_minimo;
  c.alto_minimo = cv::alto_minimo;
  c.pagina = &recursos::tabla_interfaz();
  c.iconos = &recursos::tabla_iconos();
  const auto ruta = ruta_de_pedido(c.direccion);
  if (!ruta || !recursos::buscar(*c.pagina, *ruta)) {
    return Fallo{"la tabla de archivos de la interfaz no tiene la página " + c.direccion};
  }
  std::vector<std::string_view> hashes(c.pagina->hashes_scripts, c.pagina->hashes_scripts + c.pagina->cuenta_hashes);
  c.politica = politica_contenido(hashes, cv::comentarios_origen);
  return c;
}

namespace {

// One page call waiting for its answer; replied to and freed on the main thread.
struct Pendiente {
  WebKitScriptMessageReply* respuesta;
  JSCContext* contexto;
};

struct Entrega {
  Pendiente* pendiente;
  std::string sobre;  // JSON text
};

gboolean entregar_en_principal(gpointer datos) {
  auto* e = static_cast<Entrega*>(datos);
  // The envelope goes as JSON text: the page parses it, so result records keep their key order
  // (an object built on this side would not).
  JSCValue* valor = jsc_value_new_string(e->pendiente->contexto, e->sobre.c_str());
  webkit_script_message_reply_return_value(e->pendiente->respuesta, valor);
  g_object_unref(valor);
  webkit_script_message_reply_unref(e->pendiente->respuesta);
  g_object_unref(e->pendiente->contexto);
  delete e->pendiente;
  delete e;
  return G_SOURCE_REMOVE;
}

// Answers a page call with the envelope's text; callable from any thread (runs at once when already
// on the main thread).
void entregar_texto(Pendiente* p, std::string sobre) {
  auto* e = new Entrega{p, std::move(sobre)};
  g_main_context_invoke(nullptr, entregar_en_principal, e);
}

void entregar(Pendiente* p, const Json& sobre) { entregar_texto(p, volcar_respuesta(sobre, true)); }

// The envelope of an answer as text: a value already written as text goes in as it stands.
std::string sobre_de(const Respuesta& r) {
  if (!r.ok()) return volcar_respuesta(sobre_error(r.error()), true);
  if (es_json_escrito(r.valor())) return "{\"ok\":" + volcar_respuesta(r.valor(), true) + "}";
  return volcar_respuesta(sobre_exito(r.valor()), true);
}

struct Evento {
  Ventana* ventana;
  std::string nombre;
  Json detalle;
};

gboolean emitir_en_principal(gpointer datos) {
  auto* e = static_cast<Evento*>(datos);
  e->ventana->emitir_evento(e->nombre, e->detalle);
  delete e;
  return G_SOURCE_REMOVE;
}

void al_servir(WebKitURISchemeRequest* pedido, gpointer datos) { static_cast<Ventana*>(datos)->servir(pedido); }

gboolean al_mensaje(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* respuesta, gpointer datos) {
  return static_cast<Ventana*>(datos)->recibir(valor, respuesta) ? TRUE : FALSE;
}

gboolean al_decidir(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType tipo, gpointer) {
  switch (tipo) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* accion =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
      if (uri && navegacion_permitida(uri)) return FALSE;  // the default: load it
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* respuesta = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(respuesta)) return FALSE;
      webkit_policy_decision_ignore(decision);  // what the view cannot show would be a download
      return TRUE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* al_crear(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean al_pedir_permiso(WebKitWebView*, WebKitPermissionRequest* pedido, gpointer) {
  webkit_permission_request_deny(pedido);
  return TRUE;
}

void al_descargar(WebKitWebContext*, WebKitDownload* descarga, gpointer) { webkit_download_cancel(descarga); }

gboolean al_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Keep editing and copying; drop everything that would navigate, open a window or download.
  static const WebKitContextMenuAction quitar[] = {
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
      WEBKIT_CONTEXT_MENU_ACTION_STOP,
      WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
  };
  std::vector<WebKitContextMenuItem*> fuera;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    auto accion = webkit_context_menu_item_get_stock_action(item);
    for (auto q : quitar) {
      if (accion == q) fuera.push_back(item);
    }
  }
  for (auto* item : fuera) webkit_context_menu_remove(menu, item);
  return FALSE;
}

void al_caer_pagina(WebKitWebView* vista, WebKitWebProcessTerminationReason, gpointer datos) {
  if (*static_cast<bool*>(datos)) {
    // Test mode: a page that is gone can never report; end instead of waiting for ever.
    std::fprintf(stderr, "ardel-cuenzo: el proceso de la página terminó\n");
    std::fflush(stderr);
    std::_Exit(3);
  }
  webkit_web_view_reload(vista);
}

WebKitWebView* al_crear_vista_automatizada(WebKitAutomationSession*, gpointer datos) {
  return static_cast<WebKitWebView*>(datos);
}

void al_empezar_automatizacion(WebKitWebContext*, WebKitAutomationSession* sesion, gpointer datos) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(cuenzo::config::nombre).c_str());
  webkit_application_info_set_version(info, CUENZO_VERSION_MAYOR, CUENZO_VERSION_MENOR, CUENZO_VERSION_PARCHE);
  webkit_automation_session_set_application_info(sesion, info);
  webkit_application_info_unref(info);
  g_signal_connect(sesion, "create-web-view", G_CALLBACK(al_crear_vista_automatizada), datos);
}

// Test mode: prints the page to the test folder's PDF file through GTK's file printer, without a
// dialog (a walk under Xvfb cannot answer one). Outside test mode the handler is not connected. The
// file printer is found by what it is (virtual, takes PDF), not by its name, which is translated.
gboolean buscar_impresora_archivo(GtkPrinter* impresora, gpointer datos) {
  if (gtk_printer_is_virtual(impresora) && gtk_printer_accepts_pdf(impresora)) {
    *static_cast<std::string*>(datos) = gtk_printer_get_name(impresora);
    return TRUE;
  }
  return FALSE;
}

gboolean al_imprimir_prueba(WebKitWebView*, WebKitPrintOperation* operacion, gpointer datos) {
  const auto* destino = static_cast<const std::filesystem::path*>(datos);
  std::string impresora;
  gtk_enumerate_printers(buscar_impresora_archivo, &impresora, nullptr, TRUE);
  gchar* uri = g_filename_to_uri(destino->c_str(), nullptr, nullptr);
  if (impresora.empty() || !uri) {
    std::fprintf(stderr, "ardel-cuenzo: no hay impresora de archivo para la impresión de prueba\n");
    g_free(uri);
    return TRUE;
  }
  GtkPrintSettings* ajustes = gtk_print_settings_new();
  gtk_print_settings_set_printer(ajustes, impresora.c_str());
  gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operacion, ajustes);
  g_object_unref(ajustes);
  webkit_print_operation_print(operacion);
  return TRUE;
}

void al_cerrar_vista(WebKitWebView*, gpointer ventana) { gtk_widget_destroy(GTK_WIDGET(ventana)); }

GList* cargar_iconos(const recursos::Tabla& tabla) {
  GList* lista = nullptr;
  for (std::size_t i = 0; i < tabla.cuenta; ++i) {
    const auto& r = tabla.entradas[i];
    if (r.tipo != "image/png") continue;
    auto bytes = recursos::descomprimir(r);
    if (!bytes) continue;
    GdkPixbufLoader* cargador = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!cargador) continue;
    if (gdk_pixbuf_loader_write(cargador, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr) &&
        gdk_pixbuf_loader_close(cargador, nullptr)) {
      if (GdkPixbuf* imagen = gdk_pixbuf_loader_get_pixbuf(cargador)) lista = g_list_append(lista, g_object_ref(imagen));
    } else {
      gdk_pixbuf_loader_close(cargador, nullptr);
    }
    g_object_unref(cargador);
  }
  return lista;
}

void preparar_carpeta(const std::filesystem::path& carpeta) {
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
}

}  // namespace

Ventana::Ventana(const ContextoGenerado& contexto, const OpcionesVentana& opciones, Despachador& despachador,
                 OperacionShell operaciones, ArrancadorHilos& hilos)
    : contexto_(contexto),
      opciones_(opciones),
      despachador_(despachador),
      operaciones_(std::move(operaciones)),
      hilos_(hilos) {
  preparar_carpeta(opciones_.carpeta_web);
  preparar_carpeta(opciones_.carpeta_cache);
  WebKitWebsiteDataManager* datos =
      webkit_website_data_manager_new("base-data-directory", opciones_.carpeta_web.c_str(), "base-cache-directory",
                                      opciones_.carpeta_cache.c_str(), nullptr);
  contexto_web_ = webkit_web_context_new_with_website_data_manager(datos);
  g_object_unref(datos);
  webkit_web_context_set_cache_model(contexto_web_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string esquema(cv::esquema);
  webkit_web_context_register_uri_scheme(contexto_web_, esquema.c_str(), al_servir, this, nullptr);
  WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto_web_);
  webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema.c_str());
  g_signal_connect(contexto_web_, "download-started", G_CALLBACK(al_descargar), nullptr);

  std::vector<std::string> nombres;
  for (const char* const* n = g_get_language_names(); *n; ++n) nombres.emplace_back(*n);
  auto idiomas = idiomas_preferidos(nombres);
  if (!idiomas.empty()) {
    std::vector<const char*> lista;
    for (const auto& i : idiomas) lista.push_back(i.c_str());
    lista.push_back(nullptr);
    webkit_web_context_set_preferred_languages(contexto_web_, lista.data());
  }

  WebKitUserContentManager* contenido = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(contenido, "cuenzo", nullptr);
  g_signal_connect(contenido, "script-message-with-reply-received::cuenzo", G_CALLBACK(al_mensaje), this);

  WebKitSettings* ajustes = webkit_settings_new();
#ifdef CUENZO_HERRAMIENTAS_WEB
  webkit_settings_set_enable_developer_extras(ajustes, TRUE);
#else
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(ajustes, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(ajustes, opciones_.prueba);

  vista_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto_web_, "user-content-manager",
                                        contenido, "settings", ajustes, "is-controlled-by-automation",
                                        opciones_.automatizacion ? TRUE : FALSE, nullptr));
  g_object_unref(contenido);
  g_object_unref(ajustes);
  g_signal_connect(vista_, "decide-policy", G_CALLBACK(al_decidir), nullptr);
  g_signal_connect(vista_, "create", G_CALLBACK(al_crear), nullptr);
  g_signal_connect(vista_, "permission-request", G_CALLBACK(al_pedir_permiso), nullptr);
  g_signal_connect(vista_, "context-menu", G_CALLBACK(al_menu), nullptr);
  g_signal_connect(vista_, "web-process-terminated", G_CALLBACK(al_caer_pagina), &opciones_.prueba);
  if (opciones_.prueba && !opciones_.impresion_prueba.empty()) {
    g_signal_connect(vista_, "print", G_CALLBACK(al_imprimir_prueba), &opciones_.impresion_prueba);
  }

  if (opciones_.automatizacion) {
    webkit_web_context_set_automation_allowed(contexto_web_, TRUE);
    g_signal_connect(contexto_web_, "automation-started", G_CALLBACK(al_empezar_automatizacion), vista_);
  }

  ventana_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(ventana_), contexto_.etiqueta.c_str());
  gtk_window_set_title(ventana_, contexto_.titulo.c_str());
  gtk_window_set_default_size(ventana_, contexto_.ancho, contexto_.alto);
  GdkGeometry minimo{};
  minimo.min_width = contexto_.ancho_minimo;
  minimo.min_height = contexto_.alto_minimo;
  gtk_window_set_geometry_hints(ventana_, nullptr, &minimo, GDK_HINT_MIN_SIZE);
  if (GList* iconos = cargar_iconos(*contexto_.iconos)) {
    gtk_window_set_icon_list(ventana_, iconos);
    gtk_window_set_default_icon_list(iconos);
    g_list_free_full(iconos, g_object_unref);
  }
  if (opciones_.prueba) {
    gtk_window_set_skip_taskbar_hint(ventana_, TRUE);
    gtk_window_set_skip_pager_hint(ventana_, TRUE);
  }
  gtk_container_add(GTK_CONTAINER(ventana_), GTK_WIDGET(vista_));
  gtk_widget_show(GTK_WIDGET(vista_));
  g_signal_connect(vista_, "close", G_CALLBACK(al_cerrar_vista), ventana_);
  g_signal_connect(ventana_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Created hidden: realised (so the page loads and runs) but not mapped until shown.
  gtk_widget_realize(GTK_WIDGET(ventana_));
  webkit_web_view_load_uri(vista_, contexto_.direccion.c_str());
}

void Ventana::mostrar() {
  gtk_widget_show_all(GTK_WIDGET(ventana_));
  gtk_window_present(ventana_);
}

void Ventana::presentar(const std::string& arranque) {
  // The id carries the launcher's time, which lets the window take the focus from the one in front.
  if (!arranque.empty()) gtk_window_set_startup_id(ventana_, arranque.c_str());
  mostrar();
}

void Ventana::emitir_evento(const std::string& nombre, const Json& detalle) {
  const char* uri = webkit_web_view_get_uri(vista_);
  if (!uri || !es_origen_propio(uri)) return;
  const std::string script = "window.dispatchEvent(new CustomEvent(" + Json(nombre).dump() +
                             ", {detail: " + detalle.dump(-1, ' ', true, Json::error_handler_t::replace) + "}));";
  webkit_web_view_evaluate_javascript(vista_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Ventana::servir(WebKitURISchemeRequest* pedido) {
  const char* uri = webkit_uri_scheme_request_get_uri(pedido);
  const auto ruta = uri ? ruta_de_pedido(uri) : std::nullopt;
  const recursos::Recurso* recurso = ruta ? recursos::buscar(*contexto_.pagina, *ruta) : nullptr;
  std::optional<std::string> bytes = recurso ? recursos::descomprimir(*recurso) : std::nullopt;

  const bool hallado = bytes.has_value();
  if (!hallado) bytes = std::string("no encontrado");
  GBytes* datos = g_bytes_new(bytes->data(), bytes->size());
  GInputStream* flujo = g_memory_input_stream_new_from_bytes(datos);
  WebKitURISchemeResponse* respuesta = webkit_uri_scheme_response_new(flujo, static_cast<gint64>(bytes->size()));
  g_object_unref(flujo);
  g_bytes_unref(datos);
  if (hallado) {
    webkit_uri_scheme_response_set_content_type(respuesta, std::string(recurso->tipo).c_str());
  } else {
    webkit_uri_scheme_response_set_status(respuesta, 404, "Not Found");
    webkit_uri_scheme_response_set_content_type(respuesta, "text/plain");
  }
  // Once headers are given they are the response's headers, the content type among them.
  SoupMessageHeaders* cabeceras = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(cabeceras, "Content-Type", hallado ? std::string(recurso->tipo).c_str() : "text/plain");
  soup_message_headers_append(cabeceras, "Content-Security-Policy", contexto_.politica.c_str());
  soup_message_headers_append(cabeceras, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(cabeceras, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(respuesta, cabeceras);
  webkit_uri_scheme_request_finish_with_response(pedido, respuesta);
  g_object_unref(respuesta);
}

bool Ventana::recibir(JSCValue* valor, WebKitScriptMessageReply* respuesta) {
  auto* pendiente = new Pendiente{webkit_script_message_reply_ref(respuesta),
                                  JSC_CONTEXT(g_object_ref(jsc_value_get_context(valor)))};
  const char* uri = webkit_web_view_get_uri(vista_);
  if (!uri || !es_origen_propio(uri)) {
    entregar(pendiente, sobre_error("origen no permitido"));
    return true;
  }
  char* texto = jsc_value_to_json(valor, 0);
  auto leido = leer_texto_de_mensaje(texto);
  g_free(texto);
  if (!leido) {
    entregar(pendiente, sobre_error(leido.error()));
    return true;
  }

  if (leido->comando.rfind("plugin:", 0) == 0) {
    // A shell operation may block (a check, a download): it runs on a thread of its own, or, when
    // none can be made, is answered that it could not run.
    const std::string comando = leido->comando;
    const bool arrancada = hilos_.soltar([this, pendiente, m = std::move(*leido)] {
      auto emitir = [this](const Json& detalle) {
        g_main_context_invoke(nullptr, emitir_en_principal, new Evento{this, "cuenzo-actualizacion", detalle});
      };
      std::optional<Respuesta> r = operaciones_ ? operaciones_(m.comando, m.args, emitir) : std::nullopt;
      if (r)
        entregar_texto(pendiente, sobre_de(*r));
      else
        entregar(pendiente, sobre_error("operación no permitida: " + m.comando));
    });
    if (!arrancada) entregar(pendiente, sobre_error("operación sin hilo: " + comando));
    return true;
  }

  const bool reconocido =
      despachador_.despachar(leido->comando, std::move(leido->args), [pendiente](Respuesta r) { entregar_texto(pendiente, sobre_de(r)); });
  if (!reconocido) entregar(pendiente, sobre_error(Despachador::texto_no_encontrado(leido->comando)));
  return true;
}

}  // namespace cuenzo::ventana
