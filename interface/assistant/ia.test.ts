// The interface's AI functions and the test step "ia" through the real host, with fake claude and codex
// programs in a private home: an answer, a cancel, a time-out, binary output, a failing program, and no
// process left behind.
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { prueba_ia } from "../shell/pasos_prueba";
import { poner_transporte } from "../shell/puente";
import { PuenteNodo, puente_existe } from "../shell/transporte_puente";
import { cancelar_ia, estado_ia, preguntar_ia } from "./ia";

const LIMITE_MS = 1500;

let carpeta: string;
let casa: string;
let puente: PuenteNodo;
let pids: string;

function falso(ruta: string, guion: string): void {
  const archivo = join(casa, ruta);
  mkdirSync(dirname(archivo), { recursive: true });
  writeFileSync(archivo, "#!/bin/sh\n" + guion + "\n");
  chmodSync(archivo, 0o755);
}

function vive(pid: number): boolean {
  try {
    const estado = readFileSync(`/proc/${pid}/stat`, "utf8");
    return estado.slice(estado.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

/** Every process a fake wrote into the pid file has ended. */
function sin_procesos(): void {
  if (!existsSync(pids)) return;
  for (const pid of readFileSync(pids, "utf8").split(/\s+/).filter(Boolean)) expect(vive(Number(pid)), pid).toBe(false);
}

const estado_claude = `case "$1" in --version) echo 2.1.14;; auth) echo '{"loggedIn":true}';; *) cat > /dev/null;`;

describe.skipIf(!puente_existe())("the AI functions through the real host", () => {
  beforeEach(() => {
    carpeta = mkdtempSync(join(tmpdir(), "cuenzo-ia-"));
    writeFileSync(join(carpeta, ".ardel-cuenzo-prueba"), "");
    casa = join(carpeta, "casa");
    mkdirSync(join(carpeta, "tmp"), { recursive: true });
    mkdirSync(casa);
    pids = join(carpeta, "pids");
    puente = new PuenteNodo({
      ...process.env,
      ARDEL_CUENZO_PRUEBA: carpeta,
      ARDEL_CUENZO_PRUEBA_IA_LIMITE_MS: String(LIMITE_MS),
      HOME: casa,
      PATH: "/usr/bin:/bin",
      TMPDIR: join(carpeta, "tmp"),
    });
    poner_transporte(puente.transporte);
  });
  afterEach(async () => {
    poner_transporte(null);
    await puente.cerrar();
    sin_procesos();
    rmSync(carpeta, { recursive: true, force: true });
  });

  it("answers a question, trimmed; a failing status call is «no_se_sabe»", async () => {
    falso(".local/bin/claude", `${estado_claude} printf '\\n  hola, ¿qué tal? \\n';; esac`);
    expect(await estado_ia("claude")).toEqual({ programa: "claude", estado: "disponible", version: "2.1.14" });
    expect(await preguntar_ia("claude", "PREGUNTA")).toEqual({ estado: "disponible", texto: "hola, ¿qué tal?" });
    expect(await estado_ia("Claude")).toEqual({ programa: "Claude", estado: "no_se_sabe", version: "" });
    await expect(preguntar_ia("claude", "x".repeat(200_001))).rejects.toThrow("La pregunta es demasiado larga");
    expect(await cancelar_ia()).toBeNull(); // nothing runs: no effect, no failure
  });

  it("a cancel ends the question and what the program started", async () => {
    falso(".local/bin/claude", `${estado_claude} echo $$ >> ${pids}; sleep 1000 & echo $! >> ${pids}; wait;; esac`);
    const pregunta = preguntar_ia("claude", "x");
    for (let i = 0; i < 100 && !(existsSync(pids) && readFileSync(pids, "utf8").trim().split(/\s+/).length === 2); i++)
      await new Promise((ok) => setTimeout(ok, 20));
    const inicio = Date.now();
    expect(await cancelar_ia()).toBeNull();
    expect(await pregunta).toEqual({ estado: "cancelado", texto: "" });
    expect(Date.now() - inicio).toBeLessThan(1000);
  });

  it.each([
    ["a program that hangs", `echo $$ >> ${pids}; trap '' TERM; sleep 1000`, { estado: "sin_respuesta", texto: "" }],
    ["binary output", `printf '\\377\\376ok'`, { estado: "disponible", texto: "\uFFFD\uFFFDok" }],
    ["an error exit", `echo 'Error: 429 Too Many Requests' >&2; exit 1`, { estado: "ocupado", texto: "" }],
    ["a blank answer", `printf '   \\n'`, { estado: "inservible", texto: "" }],
  ])("%s", async (_nombre, cuerpo, esperado) => {
    falso(".local/bin/claude", `${estado_claude} ${cuerpo};; esac`);
    const inicio = Date.now();
    expect(await preguntar_ia("claude", "x")).toEqual(esperado);
    expect(Date.now() - inicio).toBeLessThan(LIMITE_MS + 2000);
  });

  it("the step «ia» asks the first program available and reports the answer's length, not its text", async () => {
    expect(await prueba_ia()).toEqual({ ok: true, claude: "ausente", chatgpt: "ausente", pregunto_a: null, respuesta: null });
    falso(".codex/bin/codex", `case "$1" in --version) echo 0.9;; login) echo 'Logged in';; *) cat > /dev/null; printf 'LISTO\\n' > "\${11}";; esac`);
    expect(await prueba_ia()).toEqual({
      ok: true, claude: "ausente", chatgpt: "disponible", pregunto_a: "codex", respuesta: { estado: "disponible", largo: 5 },
    });
    falso(".local/bin/claude", `${estado_claude} echo 'Usage limit reached' >&2; exit 1;; esac`);
    expect(await prueba_ia()).toEqual({
      ok: false, claude: "disponible", chatgpt: "disponible", pregunto_a: "claude", respuesta: { estado: "sin_plan", largo: 0 },
    });
  });
});
