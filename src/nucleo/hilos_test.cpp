#include "nucleo/hilos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "nucleo/hilos_falsos.h"

namespace cuenzo {
namespace {

TEST(Hilos, AStartedThreadRunsItsBody) {
  HilosDelSistema hilos;
  std::atomic<bool> corrio{false};
  auto hilo = hilos.arrancar([&] { corrio = true; });
  ASSERT_TRUE(hilo);
  EXPECT_NE(hilo->get_id(), std::this_thread::get_id());
  hilo->join();
  EXPECT_TRUE(corrio);

  std::promise<std::thread::id> visto;
  auto id = visto.get_future();
  ASSERT_TRUE(hilos.soltar([&visto] { visto.set_value(std::this_thread::get_id()); }));
  EXPECT_NE(id.get(), std::this_thread::get_id());
}

// With no thread to be had, nothing runs, nothing throws, and the caller is told.
TEST(Hilos, WithNoThreadToBeHadNothingRuns) {
  HilosFalsos hilos;
  hilos.fallan = true;
  bool corrio = false;
  EXPECT_FALSE(hilos.arrancar([&] { corrio = true; }));
  EXPECT_FALSE(hilos.soltar([&] { corrio = true; }));
  EXPECT_FALSE(corrio);
}

}  // namespace
}  // namespace cuenzo
