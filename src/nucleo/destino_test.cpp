#include "nucleo/destino.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "nucleo/prueba_util.h"

namespace cuenzo {
namespace {

// What exists at a chosen path, and what the check answers.
TEST(Destino, SoloUnArchivoComunOLaNada) {
  prueba::CarpetaTemporal c;
  const auto archivo = c.ruta() / "archivo.csv";
  { std::ofstream(archivo) << "x"; }
  const auto carpeta = c.ruta() / "carpeta";
  std::filesystem::create_directory(carpeta);
  const auto tuberia = c.ruta() / "tuberia";
  ASSERT_EQ(::mkfifo(tuberia.c_str(), 0600), 0);
  const auto enchufe = c.ruta() / "enchufe";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  std::strncpy(dir.sun_path, enchufe.c_str(), sizeof dir.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
  const auto a_dispositivo = c.ruta() / "a-dispositivo";
  std::filesystem::create_symlink("/dev/full", a_dispositivo);
  const auto a_archivo = c.ruta() / "a-archivo";
  std::filesystem::create_symlink(archivo, a_archivo);
  const auto a_nada = c.ruta() / "a-nada";
  std::filesystem::create_symlink(c.ruta() / "no-existe", a_nada);

  const std::vector<std::pair<std::filesystem::path, std::string>> casos = {
      {c.ruta() / "nuevo.csv", ""},
      {archivo, ""},
      {a_archivo, ""},
      {a_nada, ""},
      {carpeta, "no se puede guardar ahí: es una carpeta, no un archivo; elija un archivo"},
      {tuberia, "no se puede guardar ahí: es una tubería, no un archivo; elija un archivo"},
      {enchufe, "no se puede guardar ahí: es un socket, no un archivo; elija un archivo"},
      {"/dev/full", "no se puede guardar ahí: es un dispositivo, no un archivo; elija un archivo"},
      {a_dispositivo, "no se puede guardar ahí: es un dispositivo, no un archivo; elija un archivo"},
  };
  for (const auto& [ruta, texto] : casos) EXPECT_EQ(comprobar_destino(ruta), texto) << ruta;
  ::close(s);

  const int fd = ::open("/dev/null", O_WRONLY);
  EXPECT_EQ(comprobar_destino_abierto(fd), "no se puede guardar ahí: es un dispositivo, no un archivo; elija un archivo");
  ::close(fd);
  const int fa = ::open(archivo.c_str(), O_WRONLY);
  EXPECT_EQ(comprobar_destino_abierto(fa), "");
  ::close(fa);
}

}  // namespace
}  // namespace cuenzo
