#pragma once
// The interface's two SQL commands: one read, and one atomic batch of statements.
#include <memory>
#include <string>

#include "base.h"
#include "nucleo/json.h"

namespace cuenzo {

// One read-only statement: the list of row objects (members in byte order of the column names, the
// later of two equal names winning; BLOBs and non-finite numbers as null), or an error text.
Resultado<Json> consultar_filas(BaseAbierta& base, const std::string& sql, const Json& params);

// A list of SentenciaIn ({"sql", "params"} or [sql] / [sql, params]) run in one transaction:
// one {"filas", "ultimoId"} per statement, or an error text ("sentencia N: ..." after a rollback).
// A statement that returns a row fails with "sentencia N: " and that row's first value when it is
// text, so that a guard statement can name a code.
Resultado<Json> ejecutar_lote(BaseAbierta& base, const Json& lote);

}  // namespace cuenzo
