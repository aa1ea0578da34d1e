// Whether a test run is the whole run: `make test` (scripts/probar exports CUENZO_PRUEBA_COMPLETA=1) or
// a CI's (CI set, as .ci/run sets it). There everything the suites need is installed and built, so a
// missing piece fails the run, naming it, and a skipped test is a failure; a developer's partial run may
// skip, saying what it skipped and why. Only tests and their configuration import this file.
export function prueba_completa(entorno: NodeJS.ProcessEnv = process.env): boolean {
  const ci = entorno["CI"];
  return entorno["CUENZO_PRUEBA_COMPLETA"] === "1" || (!!ci && ci !== "false" && ci !== "0");
}
