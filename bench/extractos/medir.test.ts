// The statement reading benchmark (see run): `analizar_extracto` as the review runs it (no column chosen
// by hand) on files at the reading limit, against the floor of reading the same file's bytes through
// the host in the same round. Shapes: each valid shape of the seeded mutation test as 500 long rows
// (read whole) and as short rows up to the limit (refused past row 500 while reading); a quote left
// open on every line, as 500 long rows and up to the limit; one line of 2 MiB; 30 lines that could each
// be the header above 500 long rows. Every round runs the cases in a new order. Prints each case's
// median ratio and the largest (aim: at most 20).
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, it } from "vitest";

import { crear_cuenta_banco } from "../../interface/accounts";
import { ErrorBanco } from "../../interface/ledger/errores";
import { abrir_libros_prueba } from "../../interface/ledger/prueba_libros";
import { analizar_extracto } from "../../interface/reconciliation/analizar_extracto";
import { formas_de_extracto } from "../../interface/reconciliation/formas_de_extracto";
import { invocar } from "../../interface/shell/puente";

import { azar_sembrado, barajar } from "../orden.mjs";

const VUELTAS = Number(process.env["BENCH_VUELTAS"] || 7);
const OBJETIVO = 20;
/** Just under the reader's limit of 2,097,152 characters. */
const LARGO = 2_090_000;

const mediana = (l: number[]) => {
  const s = [...l].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k]! : (s[k - 1]! + s[k]!) / 2;
};
const ahora = () => Number(process.hrtime.bigint()) / 1e6;

/** A text's rows repeated (after its first line) until it is about `LARGO` characters. */
function hasta_el_limite(encabezado: string, fila: (i: number) => string): string {
  const partes = [encabezado];
  let largo = encabezado.length + 1;
  for (let i = 0; largo < LARGO; i++) {
    const f = fila(i);
    partes.push(f);
    largo += f.length + 1;
  }
  return partes.join("\n");
}

interface Caso {
  nombre: string;
  tarjeta: boolean;
  texto: string;
  ruta?: string;
}

function casos(): Caso[] {
  const lista: Caso[] = [];
  const cortas = formas_de_extracto({ filas: 10 });
  const base = formas_de_extracto({ filas: 500 });
  for (const [k, forma] of cortas.entries()) {
    const relleno = " " + "x".repeat(Math.floor((LARGO - base[k]!.texto.length) / 500) - 1);
    const largas = formas_de_extracto({ filas: 500, relleno })[k]!;
    lista.push({ nombre: `${forma.nombre} · 500 filas largas`, tarjeta: forma.cuenta !== "banco", texto: largas.texto });
    const [encabezado, ...filas] = forma.texto.trimEnd().split("\n");
    lista.push({ nombre: `${forma.nombre} · filas hasta el límite`, tarjeta: forma.cuenta !== "banco", texto: hasta_el_limite(encabezado!, (i) => filas[i % filas.length]!) });
  }
  const abierta = (nota: string) => (i: number) => `2026-03-${String(1 + (i % 28)).padStart(2, "0")},"Tubo 1/2",-${i + 1}.00,"${nota}`;
  lista.push({ nombre: "comilla abierta en cada línea · filas hasta el límite", tarjeta: false, texto: hasta_el_limite("Fecha,Descripción,Monto,Nota", abierta("nota")) });
  const nota = "n".repeat(Math.floor(LARGO / 500) - 40);
  lista.push({ nombre: "comilla abierta en cada línea · 500 filas largas", tarjeta: false,
    texto: ["Fecha,Descripción,Monto,Nota", ...Array.from({ length: 500 }, (_, i) => abierta(nota)(i))].join("\n") });
  lista.push({ nombre: "una línea de 2 MiB", tarjeta: false, texto: `Fecha,Monto,Nota\n2026-03-01,5.00,${"x".repeat(LARGO - 40)}\n` });
  const fila_larga = (i: number) => `2026-03-${String(1 + (i % 28)).padStart(2, "0")};-${i + 1},00;${"d".repeat(Math.floor(LARGO / 500) - 30)}`;
  lista.push({ nombre: "30 títulos posibles · 500 filas largas", tarjeta: false,
    texto: [...Array.from({ length: 30 }, () => "Fecha;Monto;Detalle"), ...Array.from({ length: 500 }, (_, i) => fila_larga(i))].join("\n") });
  return lista;
}

/** Runs the parse, a whole-file refusal being one of its answers. */
async function analizar(cuenta: string, texto: string): Promise<string> {
  try {
    const r = await analizar_extracto(cuenta, texto);
    return `${r.lineas.length} líneas, ${r.errores.length} errores`;
  } catch (e) {
    if (e instanceof ErrorBanco) return e.codigo;
    throw e;
  }
}

it("analizar_extracto at the reading limit against reading the file's bytes through the host", async () => {
  const libros = await abrir_libros_prueba();
  const carpeta = mkdtempSync(join(tmpdir(), "cuenzo-bench-extractos-"));
  try {
    const banco = await crear_cuenta_banco({ nombre: "Banco de medición", tipo: "banco", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    const tarjeta = await crear_cuenta_banco({ nombre: "Tarjeta de medición", tipo: "tarjeta", moneda: "CRC", saldo_inicial_c: 0, fecha_inicial: "2026-01-01" });
    const lista = casos();
    lista.forEach((c, i) => {
      c.ruta = join(carpeta, `caso-${i}.csv`);
      writeFileSync(c.ruta, c.texto);
    });
    const leer = async (c: Caso) => {
      await libros.puente.puente.dialogo(c.ruta!);
      const t = ahora();
      const [, texto] = await invocar<[string, string]>("cuenzo_leer_texto");
      return { texto, ms: ahora() - t };
    };
    const razones = new Map<string, number[]>(lista.map((c) => [c.nombre, []]));
    const respuestas = new Map<string, string>();
    const azar = azar_sembrado(46);
    for (let v = 0; v <= VUELTAS; v++) {
      for (const c of barajar(lista, azar)) {
        const piso = await leer(c);
        expect(piso.texto.length).toBe(c.texto.length);
        const t = ahora();
        respuestas.set(c.nombre, await analizar(c.tarjeta ? tarjeta : banco, piso.texto));
        const ms = ahora() - t;
        if (v > 0) razones.get(c.nombre)!.push(ms / piso.ms); // the first round warms the caches
      }
    }
    let peor = 0;
    for (const c of lista) {
      const r = razones.get(c.nombre)!;
      const m = mediana(r);
      peor = Math.max(peor, m);
      console.log(`${c.nombre} (${c.texto.length} caracteres; ${respuestas.get(c.nombre)}): razón mediana ${m.toFixed(2)} [${r.map((x) => x.toFixed(1)).join(", ")}]`);
    }
    console.log(`razón analizar_extracto / lectura por el anfitrión, la mayor de las medianas: ${peor.toFixed(2)} (objetivo: a lo sumo ${OBJETIVO}) — ${peor <= OBJETIVO ? "cumplido" : "NO cumplido"}`);
    expect(peor).toBeLessThanOrEqual(OBJETIVO);
  } finally {
    await libros.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
  }
}, 900_000);
