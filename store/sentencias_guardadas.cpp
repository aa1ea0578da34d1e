#include "sentencias_guardadas.h"

namespace cuenzo {

SentenciasGuardadas::~SentenciasGuardadas() { vaciar(); }

sqlite3_stmt* SentenciasGuardadas::tomar(const std::string& sql) {
  auto it = por_texto_.find(sql);
  if (it == por_texto_.end()) return nullptr;
  sqlite3_stmt* st = it->second->second;
  orden_.erase(it->second);
  por_texto_.erase(it);
  return st;
}

void SentenciasGuardadas::guardar(const std::string& sql, sqlite3_stmt* st) {
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (auto previa = por_texto_.find(sql); previa != por_texto_.end()) {
    // The same text prepared twice (never while one is taken out, but kept sound): keep one.
    sqlite3_finalize(previa->second->second);
    orden_.erase(previa->second);
    por_texto_.erase(previa);
  }
  orden_.emplace_front(sql, st);
  por_texto_.emplace(sql, orden_.begin());
  while (orden_.size() > kCapacidad) {
    sqlite3_finalize(orden_.back().second);
    por_texto_.erase(orden_.back().first);
    orden_.pop_back();
  }
}

void SentenciasGuardadas::vaciar() {
  for (auto& [sql, st] : orden_) sqlite3_finalize(st);
  orden_.clear();
  por_texto_.clear();
}

}  // namespace cuenzo
