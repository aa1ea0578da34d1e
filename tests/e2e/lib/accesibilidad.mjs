// The accessibility check of what a walk shows, with axe-core (tests/e2e/node_modules, installed by
// scripts/instalar-dependencias) run inside the page: every screenshot of a walk checks the screen or
// the dialog it shows (axe leaves out what an open dialog makes inert).
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const requerir = createRequire(import.meta.url);

/** A dialog without a name, a control without a label: a fault that fails the walk. */
export const REGLAS_QUE_FALLAN = [
  "aria-dialog-name",
  "label",
  "select-name",
  "button-name",
  "input-button-name",
  "link-name",
  "aria-input-field-name",
  "aria-toggle-field-name",
  "aria-command-name",
  "summary-name",
];

/** Reported on the walk's output but not failing it yet: a column of row actions has no header text
 * for assistive technology while the kit's tables are being redrawn. */
export const REGLAS_QUE_AVISAN = ["empty-table-header"];

let fuente = null;
function fuente_axe() {
  fuente ??= readFileSync(requerir.resolve("axe-core/axe.min.js"), "utf8");
  return fuente;
}

/** What the check says of the page: what fails and what is only reported, each as
 * "rule: selector (what is wrong)". */
const REVISAR = `
  const listo = arguments[arguments.length - 1];
  const [fallan, avisan] = arguments;
  const contar = (v) => v.nodes.map((n) => v.id + ': ' + n.target.join(' ') + ' (' + (n.failureSummary || v.help).replace(/\\s+/g, ' ').trim() + ')');
  axe.run(document, { runOnly: { type: 'rule', values: [...fallan, ...avisan] }, resultTypes: ['violations'] })
    .then((r) => listo({
      fallas: r.violations.filter((v) => fallan.includes(v.id)).flatMap(contar),
      avisos: r.violations.filter((v) => avisan.includes(v.id)).flatMap(contar),
    }))
    .catch((e) => listo({ error: String(e) }));`;

/** What the page shows now, so that the two screenshots of one view in both themes are checked once. */
const VISTA = `return [innerWidth, innerHeight, document.body.innerHTML.length, document.body.innerText].join('|');`;

/**
 * Checks the page in session `w`; a fault of REGLAS_QUE_FALLAN throws, naming each node. What
 * REGLAS_QUE_AVISAN find is printed once per node as a comment line ("# accesibilidad, aún sin
 * fallar: ...").
 */
export async function revisar_accesibilidad(w) {
  const vista = await w.ejecutar(VISTA);
  if (vista === w.vista_revisada) return;
  if (!(await w.ejecutar("return typeof window.axe === 'object';"))) {
    await w.ejecutar(`${fuente_axe()}; return true;`);
  }
  const r = await w.de_sesion("POST", "/execute/async", { script: REVISAR, args: [REGLAS_QUE_FALLAN, REGLAS_QUE_AVISAN] });
  if (r.error) throw new Error(`la revisión de accesibilidad no corrió: ${r.error}`);
  w.avisos_accesibilidad ??= new Set();
  for (const aviso of r.avisos) {
    if (w.avisos_accesibilidad.has(aviso)) continue;
    w.avisos_accesibilidad.add(aviso);
    console.log(`# accesibilidad, aún sin fallar: ${aviso}`);
  }
  if (r.fallas.length > 0) throw new Error(`accesibilidad: ${r.fallas.join("; ")}`);
  w.vista_revisada = vista;
}
