// The keyring over the Secret Service (libsecret), as the contract of llavero.h says.
//
// Only the collection behind the "default" alias is used. The simple secret_password_* calls are
// avoided on purpose: a lookup on a locked keyring starts an unlock prompt and, when that fails,
// answers "nothing" like an absent item; a store replaces an existing item. Both could end with the
// only copy of the database key overwritten.
#include <libsecret/secret.h>

#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "plataforma/llavero.h"

namespace cuenzo {

namespace {

// Items are matched by their service and account attributes whatever schema name they carry, so an
// item stored by another tool (secret-tool) under the same two attributes is the same item.
const SecretSchema kEsquema = {
    "com.velnor.ardelCuenzo",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

const char* const kBloqueado = "el llavero está bloqueado";

struct Liberar {
  void operator()(GError* e) const { g_error_free(e); }
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
  void operator()(SecretValue* v) const { secret_value_unref(v); }
  void operator()(gpointer o) const { g_object_unref(o); }
};

std::string mensaje(GError* e) {
  if (e == nullptr || e->message == nullptr) return "error desconocido";
  return e->message;
}

GHashTable* atributos(const std::string& servicio, const std::string& cuenta) {
  GHashTable* t = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(t, const_cast<char*>("service"), const_cast<char*>(servicio.c_str()));
  g_hash_table_insert(t, const_cast<char*>("account"), const_cast<char*>(cuenta.c_str()));
  return t;
}

// The default collection, or an error text ("sin llavero: ..." / "llavero: ...").
struct Coleccion {
  SecretCollection* coleccion = nullptr;
  std::string error;
  ~Coleccion() {
    if (coleccion != nullptr) g_object_unref(coleccion);
  }
};

void abrir_coleccion(Coleccion& c) {
  GError* e = nullptr;
  SecretService* servicio = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &e);
  if (servicio == nullptr) {
    c.error = "sin llavero: " + mensaje(e);
    if (e) g_error_free(e);
    return;
  }
  c.coleccion = secret_collection_for_alias_sync(servicio, SECRET_COLLECTION_DEFAULT,
                                                 SECRET_COLLECTION_NONE, nullptr, &e);
  g_object_unref(servicio);
  if (c.coleccion == nullptr) {
    c.error = e ? "sin llavero: " + mensaje(e) : "sin llavero: no hay llavero predeterminado";
    if (e) g_error_free(e);
  }
}

// Oldest first: the creation time, then the number the service gave the item (the last part of
// its object path), then the path itself.
std::tuple<guint64, std::size_t, std::string> antiguedad(SecretItem* item) {
  const char* ruta = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
  std::string r = ruta ? ruta : "";
  std::string ultimo = r.substr(r.rfind('/') + 1);
  return {secret_item_get_created(item), ultimo.size(), ultimo};
}

class LlaveroSecretService : public Llavero {
 public:
  HallazgoLlavero buscar(const std::string& servicio, const std::string& cuenta) override {
    HallazgoLlavero h;
    h.estado = HallazgoLlavero::Estado::fallo;
    Coleccion c;
    abrir_coleccion(c);
    if (!c.error.empty()) {
      h.error = c.error;
      return h;
    }
    if (secret_collection_get_locked(c.coleccion)) {
      h.error = std::string("llavero: ") + kBloqueado;
      return h;
    }
    std::unique_ptr<GHashTable, Liberar> attrs(atributos(servicio, cuenta));
    GError* e = nullptr;
    GList* items = secret_collection_search_sync(
        c.coleccion, &kEsquema, attrs.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &e);
    if (e != nullptr) {
      h.error = "llavero: " + mensaje(e);
      g_error_free(e);
      g_list_free_full(items, g_object_unref);
      return h;
    }
    if (items == nullptr) {
      h.estado = HallazgoLlavero::Estado::ausente;
      return h;
    }
    SecretItem* elegido = nullptr;
    for (GList* l = items; l != nullptr; l = l->next) {
      auto* item = static_cast<SecretItem*>(l->data);
      if (elegido == nullptr || antiguedad(item) < antiguedad(elegido)) elegido = item;
    }
    SecretValue* valor = secret_item_get_locked(elegido) ? nullptr : secret_item_get_secret(elegido);
    if (valor == nullptr) {
      h.error = std::string("llavero: ") + kBloqueado;
    } else {
      gsize largo = 0;
      const gchar* datos = secret_value_get(valor, &largo);
      h.estado = HallazgoLlavero::Estado::encontrada;
      h.secreto.assign(datos, largo);
      secret_value_unref(valor);
    }
    g_list_free_full(items, g_object_unref);
    return h;
  }

  Hecho agregar(const std::string& servicio, const std::string& cuenta, const std::string& secreto) override {
    Coleccion c;
    abrir_coleccion(c);
    if (!c.error.empty()) return Fallo{c.error};
    std::unique_ptr<GHashTable, Liberar> attrs(atributos(servicio, cuenta));
    std::unique_ptr<SecretValue, Liberar> valor(
        secret_value_new(secreto.data(), static_cast<gssize>(secreto.size()), "text/plain"));
    GError* e = nullptr;
    SecretItem* item = secret_item_create_sync(c.coleccion, &kEsquema, attrs.get(), "Ardel Cuenzo",
                                               valor.get(), SECRET_ITEM_CREATE_NONE, nullptr, &e);
    if (item == nullptr) {
      std::string texto = mensaje(e);
      if (e) g_error_free(e);
      return Fallo{texto};
    }
    g_object_unref(item);
    return {};
  }

  Hecho borrar(const std::string& servicio, const std::string& cuenta) override {
    Coleccion c;
    abrir_coleccion(c);
    if (!c.error.empty()) return Fallo{c.error};
    std::unique_ptr<GHashTable, Liberar> attrs(atributos(servicio, cuenta));
    GError* e = nullptr;
    GList* items = secret_collection_search_sync(c.coleccion, &kEsquema, attrs.get(),
                                                 SECRET_SEARCH_ALL, nullptr, &e);
    std::string texto;
    if (e != nullptr) {
      texto = mensaje(e);
      g_error_free(e);
    }
    for (GList* l = items; l != nullptr && texto.empty(); l = l->next) {
      if (!secret_item_delete_sync(static_cast<SecretItem*>(l->data), nullptr, &e)) {
        texto = mensaje(e);
        if (e) g_error_free(e);
      }
    }
    g_list_free_full(items, g_object_unref);
    if (!texto.empty()) return Fallo{texto};
    return {};
  }
};

}  // namespace

std::unique_ptr<Llavero> crear_llavero_secret_service() {
  return std::make_unique<LlaveroSecretService>();
}

}  // namespace cuenzo
