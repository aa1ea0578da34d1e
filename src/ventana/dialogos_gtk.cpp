#include "ventana/dialogos_gtk.h"

#include "ventana/politicas.h"

namespace cuenzo::ventana {

GtkFileFilter* crear_filtro(const FiltroArchivo& f) {
  GtkFileFilter* filtro = gtk_file_filter_new();
  gtk_file_filter_set_name(filtro, f.nombre.c_str());
  for (const auto& ext : f.extensiones) gtk_file_filter_add_pattern(filtro, patron_extension(ext).c_str());
  return filtro;
}

struct DialogosGtk::Pedido {
  DialogosGtk* servicio;
  bool guardar;
  std::string titulo, nombre_sugerido;
  std::vector<FiltroArchivo> filtros;
  bool listo = false;
  std::optional<std::filesystem::path> respuesta;
  GtkFileChooserNative* dialogo = nullptr;
};

namespace {

void terminar(DialogosGtk::Pedido* p, std::optional<std::filesystem::path> respuesta);

void al_responder(GtkNativeDialog* dialogo, gint respuesta, gpointer datos) {
  auto* p = static_cast<DialogosGtk::Pedido*>(datos);
  std::optional<std::filesystem::path> elegida;
  if (respuesta == GTK_RESPONSE_ACCEPT) {
    GFile* archivo = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialogo));
    if (archivo) {
      if (char* ruta = g_file_get_path(archivo)) {
        elegida = std::filesystem::path(ruta);
        g_free(ruta);
      }
      g_object_unref(archivo);
    }
  }
  terminar(p, std::move(elegida));
}

}  // namespace

// Runs on the main thread: opens the dialog and returns to the event loop.
static gboolean abrir_en_principal(gpointer datos) {
  auto* p = static_cast<DialogosGtk::Pedido*>(datos);
  GtkWindow* ventana = p->servicio->ventana_para_dialogos();
  p->dialogo = gtk_file_chooser_native_new(p->titulo.c_str(), ventana,
                                           p->guardar ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                           nullptr, nullptr);
  GtkFileChooser* selector = GTK_FILE_CHOOSER(p->dialogo);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(p->dialogo), TRUE);
  gtk_file_chooser_set_local_only(selector, TRUE);
  if (p->guardar) {
    gtk_file_chooser_set_do_overwrite_confirmation(selector, TRUE);
    if (!p->nombre_sugerido.empty()) gtk_file_chooser_set_current_name(selector, p->nombre_sugerido.c_str());
  }
  for (const auto& f : p->filtros) gtk_file_chooser_add_filter(selector, crear_filtro(f));  // takes the floating reference
  g_signal_connect(p->dialogo, "response", G_CALLBACK(al_responder), p);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(p->dialogo));
  return G_SOURCE_REMOVE;
}

namespace {

void terminar(DialogosGtk::Pedido* p, std::optional<std::filesystem::path> respuesta) {
  if (p->dialogo) {
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(p->dialogo));
    g_object_unref(p->dialogo);
    p->dialogo = nullptr;
  }
  p->servicio->entregar(p, std::move(respuesta));
}

}  // namespace

void DialogosGtk::entregar(Pedido* p, std::optional<std::filesystem::path> respuesta) {
  std::lock_guard<std::mutex> guardia(mutex_);
  p->respuesta = std::move(respuesta);
  p->listo = true;
  cambio_.notify_all();
}

void DialogosGtk::cerrar() {
  std::lock_guard<std::mutex> guardia(mutex_);
  cerrando_ = true;
  cambio_.notify_all();
}

std::optional<std::filesystem::path> DialogosGtk::preguntar(bool guardar, const std::string& titulo,
                                                            const std::string& nombre_sugerido,
                                                            const std::vector<FiltroArchivo>& filtros) {
  if (std::this_thread::get_id() == hilo_principal_) return std::nullopt;
  // The request lives until the dialog has answered on the main thread, even when this thread
  // stops waiting because the window closes.
  auto* p = new Pedido{this, guardar, titulo, nombre_sugerido, filtros, false, std::nullopt, nullptr};
  {
    std::lock_guard<std::mutex> guardia(mutex_);
    if (cerrando_) {
      delete p;
      return std::nullopt;
    }
  }
  g_main_context_invoke(nullptr, abrir_en_principal, p);
  std::unique_lock<std::mutex> espera(mutex_);
  cambio_.wait(espera, [&] { return p->listo || cerrando_; });
  if (!p->listo) return std::nullopt;  // closing: the request is left to the ending process
  auto respuesta = std::move(p->respuesta);
  espera.unlock();
  delete p;
  return respuesta;
}

std::optional<std::filesystem::path> DialogosGtk::guardar(const std::string& titulo, const std::string& nombre_sugerido,
                                                          const std::vector<FiltroArchivo>& filtros) {
  return preguntar(true, titulo, nombre_sugerido, filtros);
}

std::optional<std::filesystem::path> DialogosGtk::abrir(const std::string& titulo,
                                                        const std::vector<FiltroArchivo>& filtros) {
  return preguntar(false, titulo, {}, filtros);
}

}  // namespace cuenzo::ventana
