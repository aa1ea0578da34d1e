/* The reference of the start-up benchmark: the smallest WebKitGTK program of ours that shows a window
 * with a web view loading an empty page from the same custom scheme as the real program
 * ("cuenzo://app/index.html"). With --automation it lets WebKitWebDriver drive it, as the real
 * program does in test mode. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static GtkWidget *ventana;
static WebKitWebView *vista;

static void servir(WebKitURISchemeRequest *pedido, gpointer datos) {
  (void)datos;
  static const char pagina[] = "<!doctype html><html><head><meta charset=\"utf-8\"><title>vacía</title></head><body></body></html>";
  GInputStream *flujo = g_memory_input_stream_new_from_data(pagina, sizeof pagina - 1, NULL);
  webkit_uri_scheme_request_finish(pedido, flujo, sizeof pagina - 1, "text/html");
  g_object_unref(flujo);
}

static WebKitWebView *vista_para_automatizar(WebKitAutomationSession *sesion, gpointer datos) {
  (void)sesion;
  (void)datos;
  return vista;
}

static void automatizacion(WebKitWebContext *contexto, WebKitAutomationSession *sesion, gpointer datos) {
  (void)contexto;
  (void)datos;
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, "minimo");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(sesion, info);
  webkit_application_info_unref(info);
  g_signal_connect(sesion, "create-web-view", G_CALLBACK(vista_para_automatizar), NULL);
}

int main(int argc, char **argv) {
  gboolean automatizar = FALSE;
  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "--automation") == 0) automatizar = TRUE;
  gtk_init(&argc, &argv);
  WebKitWebContext *contexto = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(contexto, "cuenzo", servir, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(contexto), "cuenzo");
  if (automatizar) {
    webkit_web_context_set_automation_allowed(contexto, TRUE);
    g_signal_connect(contexto, "automation-started", G_CALLBACK(automatizacion), NULL);
  }
  vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto, "is-controlled-by-automation",
                                       automatizar, NULL));
  ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ventana), "minimo");
  gtk_window_set_default_size(GTK_WINDOW(ventana), 1240, 820);
  gtk_container_add(GTK_CONTAINER(ventana), GTK_WIDGET(vista));
  g_signal_connect(ventana, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(vista, "cuenzo://app/index.html");
  gtk_widget_show_all(ventana);
  gtk_main();
  return 0;
}
