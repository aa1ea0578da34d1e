// The icon table: 65 drawings of the bootstrap-icons package, read from its SVG files at build time and
// drawn as paths (16 × 16 grid, current text colour).
const archivos = import.meta.glob<string>(
  "../../node_modules/bootstrap-icons/icons/{speedometer2,people,box-seam,receipt,cart3,bank,file-earmark-check,bar-chart-line,percent,piggy-bank,journal-text,stars,gear,question-circle,translate,moon-stars,sun,plus-lg,pencil,trash3,x-lg,check-lg,download,upload,paperclip,printer,envelope,search,arrow-repeat,link-45deg,cloud-check,cloud-slash,exclamation-triangle,info-circle,check-circle,three-dots,eye,arrow-left-right,cash-coin,calendar3,shield-lock,chevron-right,list-check,wallet2,file-earmark-pdf,clipboard,send,power,person-circle,arrow-counterclockwise,x-circle,hourglass-split,lightning,bell,graph-up-arrow,archive,box-arrow-up-right,lock,unlock,book,chat-dots,credit-card,cash-stack,arrow-up-right,arrow-down-left}.svg",
  { query: "?raw", import: "default", eager: true },
);

export interface Trazo {
  d: string;
  parImpar: boolean;
}

function trazos(svg: string): Trazo[] {
  const lista: Trazo[] = [];
  for (const m of svg.matchAll(/<path\b([^>]*)>/g)) {
    const atributos = m[1] ?? "";
    const d = /\sd="([^"]*)"/.exec(atributos)?.[1];
    if (d) lista.push({ d, parImpar: /fill-rule="evenodd"/.test(atributos) });
  }
  return lista;
}

export const iconos: Record<string, Trazo[]> = {};
for (const [ruta, svg] of Object.entries(archivos)) {
  const nombre = ruta.slice(ruta.lastIndexOf("/") + 1, -".svg".length);
  iconos[nombre] = trazos(svg);
}

export function Icono(props: { nombre: string; tam?: number; titulo?: string }) {
  const tam = props.tam ?? 16;
  const lista = iconos[props.nombre] ?? [];
  const accesible = props.titulo
    ? { role: "img" as const, "aria-label": props.titulo }
    : { "aria-hidden": "true" as const, focusable: "false" };
  return (
    <svg class="icono" width={tam} height={tam} viewBox="0 0 16 16" fill="currentColor" {...accesible}>
      {props.titulo ? <title>{props.titulo}</title> : null}
      {lista.map((t, i) => (
        <path key={i} d={t.d} fill-rule={t.parImpar ? "evenodd" : undefined} />
      ))}
    </svg>
  );
}
