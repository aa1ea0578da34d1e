// One start-up measurement through WebKitWebDriver:
//   node medir.mjs PORT PROGRAM CONDITION
// Starts PROGRAM --automation as a new WebDriver session and prints the milliseconds from the request
// to the moment the page's CONDITION (a JavaScript expression) is true (the drawn shell for the real
// program, the loaded empty page for the reference program), then the page's own time since its
// navigation began and the time the session took to start, separated by blanks.
const [puerto, programa, condicion] = process.argv.slice(2);
const base = `http://127.0.0.1:${puerto}`;

async function pedir(metodo, ruta, cuerpo) {
  const r = await fetch(base + ruta, {
    method: metodo,
    headers: { "content-type": "application/json" },
    body: cuerpo === undefined ? undefined : JSON.stringify(cuerpo),
    signal: AbortSignal.timeout(60000),
  });
  const j = await r.json();
  if (!r.ok) throw new Error(`${metodo} ${ruta}: ${JSON.stringify(j.value ?? j)}`);
  return j.value;
}

for (let i = 0; ; i++) {
  try {
    if ((await pedir("GET", "/status")).ready) break;
  } catch {
    // not listening yet
  }
  if (i > 300) throw new Error("WebKitWebDriver no responde");
  await new Promise((r) => setTimeout(r, 20));
}

const inicio = performance.now();
const { sessionId } = await pedir("POST", "/session", {
  capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: programa, args: ["--automation"] } } },
});
const sesion_lista = performance.now();
try {
  const fin = inicio + 60000;
  for (;;) {
    let listo = false;
    try {
      listo = await pedir("POST", `/session/${sessionId}/execute/sync`, { script: `return !!(${condicion});`, args: [] });
    } catch {
      // the page is still loading
    }
    if (listo) break;
    if (performance.now() > fin) throw new Error("la página no llegó a tiempo");
    await new Promise((r) => setTimeout(r, 5));
  }
  const total = performance.now() - inicio;
  // The page's own clock: the time since its navigation began (the part the interface itself adds).
  const en_pagina = await pedir("POST", `/session/${sessionId}/execute/sync`, { script: "return performance.now();", args: [] });
  console.log(`${total.toFixed(1)} ${Number(en_pagina).toFixed(1)} ${(sesion_lista - inicio).toFixed(1)}`);
} finally {
  await pedir("DELETE", `/session/${sessionId}`).catch(() => {});
}
