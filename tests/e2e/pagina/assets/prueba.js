// End-to-end test page of the window: runs the step named by the test mode, through the same bridge
// the interface uses, and reports what it saw with cuenzo_prueba_resultado (terminar: true).
const manejador = globalThis.webkit?.messageHandlers?.cuenzo;

async function invocar(comando, args = {}) {
  if (!manejador) throw new Error("sin_nativo");
  let sobre = await manejador.postMessage({ comando, args });
  if (typeof sobre === "string") sobre = JSON.parse(sobre);
  if (sobre && typeof sobre === "object" && "error" in sobre) throw new Error(String(sobre.error));
  return sobre.ok;
}

// {ok: value} or {error: text}, so that a refusal is something to look at, not a crash.
async function probar(comando, args) {
  try {
    return { ok: await invocar(comando, args) };
  } catch (e) {
    return { error: e.message };
  }
}

const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

const violaciones = [];
document.addEventListener("securitypolicyviolation", (e) => {
  violaciones.push({ directiva: e.violatedDirective, bloqueado: e.blockedURI });
});

const pasos = {
  async comandos() {
    const r = {};
    r.sistema = await probar("cuenzo_sistema");
    r.prueba = await probar("cuenzo_prueba");
    r.desconocido = await probar("cuenzo_SISTEMA");
    r.tipo = await probar("cuenzo_prueba_resultado", { json: "{}", terminar: "true", limpiarLlavero: false });
    r.tarea = await probar("cuenzo_consultar", { sql: "SELECT 1 AS uno", params: [] });
    r.juntos = await Promise.all([
      probar("cuenzo_sistema"),
      probar("cuenzo_consultar", { sql: "SELECT 2", params: [] }),
      probar("cuenzo_prueba"),
    ]);
    r.bitacora = await probar("cuenzo_bitacora_anotar", { area: "e2e", mensaje: "escribir a ana@example.com" });
    r.diagnostico = await probar("cuenzo_diagnostico");
    r.buscar_actualizacion = await probar("plugin:updater|check", { timeout: 5000 });
    r.dialogo_shell = await probar("plugin:dialog|open", {});
    r.mensaje_raro = await manejador.postMessage("no es un objeto").then(
      (s) => (typeof s === "string" ? JSON.parse(s) : s),
      (e) => ({ rechazo: String(e) }),
    );
    r.contexto_seguro = globalThis.isSecureContext === true;
    r.uuid = typeof crypto.randomUUID === "function" ? crypto.randomUUID() : null;
    localStorage.setItem("prueba", "sí");
    r.almacen = localStorage.getItem("prueba");
    r.fondo = getComputedStyle(document.body).backgroundColor;
    r.origen = location.origin;
    r.idiomas = navigator.languages;
    return r;
  },

  async csp() {
    const r = {};
    try {
      await fetch("https://example.com/");
      r.remoto = "permitido";
    } catch (e) {
      r.remoto = "rechazado";
    }
    globalThis.__en_linea = false;
    const s = document.createElement("script");
    s.textContent = "globalThis.__en_linea = true;";
    document.head.appendChild(s);
    r.script_en_linea = globalThis.__en_linea;
    try {
      r.eval = (0, eval)("1 + 1");
    } catch (e) {
      r.eval = e.name;
    }
    const img = new Image();
    img.src = "https://example.com/imagen.png";
    const propio = await fetch("./index.html");
    r.pagina = {
      estado: propio.status,
      tipo: propio.headers.get("content-type"),
      politica: propio.headers.get("content-security-policy"),
      texto: await propio.text(),
    };
    const script = await fetch("./assets/prueba.js");
    r.script = { estado: script.status, tipo: script.headers.get("content-type") };
    const ausente = await fetch("./no-existe.js");
    r.ausente = ausente.status;
    const fuera = await fetch("./../../etc/passwd");
    r.fuera = fuera.status;
    await esperar(500);
    r.violaciones = violaciones;
    return r;
  },

  async navegacion() {
    const r = {};
    r.ventana_nueva = window.open("https://example.com/", "_blank") === null;
    const a = document.createElement("a");
    a.href = "https://example.com/enlace";
    document.body.appendChild(a);
    a.click();
    await esperar(300);
    location.href = "https://example.com/";
    await esperar(700);
    location.href = "cuenzo://otro/index.html";
    await esperar(700);
    r.direccion = location.href;
    return r;
  },

  async guardar() {
    localStorage.setItem("ardel_cuenzo_tema", "dark");
    return { guardado: localStorage.getItem("ardel_cuenzo_tema") };
  },

  async leer() {
    return { leido: localStorage.getItem("ardel_cuenzo_tema") };
  },

  async oculta() {
    const antes = Date.now();
    await esperar(200);
    return { visibilidad: document.visibilityState, temporizador: Date.now() - antes >= 150, espera: true };
  },
};

(async () => {
  const estado = document.getElementById("estado");
  const prueba = await invocar("cuenzo_prueba");
  estado.textContent = prueba.activa ? `paso ${prueba.paso}` : "sin paso";
  if (!prueba.activa) return;
  let resultado;
  try {
    const paso = pasos[prueba.paso];
    resultado = paso ? { ok: true, paso: prueba.paso, datos: await paso() } : { ok: false, motivo: "paso desconocido" };
  } catch (e) {
    resultado = { ok: false, paso: prueba.paso, error: String(e && e.stack ? e.stack : e) };
  }
  if (prueba.paso === "oculta") await esperar(3000);  // time for the harness to look at the screen
  await invocar("cuenzo_prueba_resultado", { json: JSON.stringify(resultado), terminar: true, limpiarLlavero: false });
})();
