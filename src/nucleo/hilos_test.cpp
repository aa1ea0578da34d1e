#include "nucleo/hilos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace cuenzo {
namespace {

TEST(Hilos, AStartedThreadRunsItsBody) {
  std::atomic<bool> corrio{false};
  auto hilo = arrancar_hilo([&] { corrio = true; });
  ASSERT_TRUE(hilo);
  EXPECT_NE(hilo->get_id(), std::this_thread::get_id());
  hilo->join();
  EXPECT_TRUE(corrio);

  std::promise<std::thread::id> visto;
  auto id = visto.get_future();
  ASSERT_TRUE(soltar_hilo([&visto] { visto.set_value(std::this_thread::get_id()); }));
  EXPECT_NE(id.get(), std::this_thread::get_id());
}

// With no thread to be had, nothing runs, nothing throws, and the caller is told.
TEST(Hilos, WithNoThreadToBeHadNothingRuns) {
  fallar_hilos_para_pruebas(true);
  struct Volver {
    ~Volver() { fallar_hilos_para_pruebas(false); }
  } volver;
  bool corrio = false;
  EXPECT_FALSE(arrancar_hilo([&] { corrio = true; }));
  EXPECT_FALSE(soltar_hilo([&] { corrio = true; }));
  EXPECT_FALSE(corrio);
}

}  // namespace
}  // namespace cuenzo
