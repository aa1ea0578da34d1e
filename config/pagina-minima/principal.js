// The page of a build without the interface: it shows that the host runs and answers commands, and in
// test mode reports at once that there is no interface to run a step with (never a success).
const manejador = globalThis.webkit?.messageHandlers?.cuenzo;

async function invocar(comando, args = {}) {
  if (!manejador) throw new Error("sin_nativo");
  let sobre = await manejador.postMessage({ comando, args });
  if (typeof sobre === "string") sobre = JSON.parse(sobre);
  if (sobre && "error" in sobre) throw new Error(String(sobre.error));
  return sobre.ok;
}

const estado = document.getElementById("estado");

document.getElementById("probar").addEventListener("click", async () => {
  try {
    const s = await invocar("cuenzo_sistema");
    estado.textContent = `Conectado: ${s.plataforma} · ${s.arquitectura} · versión ${s.version}`;
  } catch (e) {
    estado.textContent = `Sin conexión con el anfitrión: ${e.message}`;
  }
});

(async () => {
  try {
    const prueba = await invocar("cuenzo_prueba");
    if (!prueba.activa) return;
    const resultado = { ok: false, paso: prueba.paso, motivo: "esta compilación no incluye la interfaz" };
    await invocar("cuenzo_prueba_resultado", {
      json: JSON.stringify(resultado),
      terminar: true,
      limpiarLlavero: false,
    });
  } catch (e) {
    estado.textContent = `Sin conexión con el anfitrión: ${e.message}`;
  }
})();
