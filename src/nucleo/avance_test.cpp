#include "nucleo/avance.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace cuenzo {
namespace {

TEST(Avance, EmptyOutsideWorkAndClearedHoweverItEnds) {
  EXPECT_EQ(avance_actual(), Json(nullptr));
  {
    TrabajoConAvance trabajo("restaurar", "leyendo");
    EXPECT_EQ(avance_actual(), (Json{{"operacion", "restaurar"}, {"fase", "leyendo"}, {"hechos", 0}, {"total", 0}}));
    trabajo.fase("revisando", 500);
    trabajo.contar(120);
    EXPECT_EQ(avance_actual(), (Json{{"operacion", "restaurar"}, {"fase", "revisando"}, {"hechos", 120}, {"total", 500}}));
    // A new phase counts from nothing.
    trabajo.fase("reemplazando");
    EXPECT_EQ(avance_actual()["hechos"], 0);
    EXPECT_EQ(avance_actual()["total"], 0);
    // Its total, known once it has begun, keeps what it has done.
    trabajo.contar(40);
    trabajo.medir(1000);
    EXPECT_EQ(avance_actual(), (Json{{"operacion", "restaurar"}, {"fase", "reemplazando"}, {"hechos", 40}, {"total", 1000}}));
  }
  EXPECT_EQ(avance_actual(), Json(nullptr));
  try {
    TrabajoConAvance trabajo("guardar", "exportando");
    throw std::runtime_error("falla");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(avance_actual(), Json(nullptr));
}

TEST(Avance, ALaterHolderKeepsTheSlotFromAnEarlierOne) {
  auto primero = std::make_unique<TrabajoConAvance>("restaurar", "revisando");
  {
    TrabajoConAvance segundo("guardar", "exportando");
    primero->fase("reemplazando");
    primero->contar(9);
    primero->medir(90);
    EXPECT_EQ(avance_actual(), (Json{{"operacion", "guardar"}, {"fase", "exportando"}, {"hechos", 0}, {"total", 0}}));
    primero.reset();
    EXPECT_EQ(avance_actual()["operacion"], "guardar");
  }
  EXPECT_EQ(avance_actual(), Json(nullptr));
}

}  // namespace
}  // namespace cuenzo
