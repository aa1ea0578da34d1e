// Reloading the page after a restore or a delete-all; tests put their own in place.
let recargar_actual: () => void = () => globalThis.location.reload();

export function recargar_pagina(): void {
  recargar_actual();
}

/** Tests only: replaces the reload (null puts the page's own back). */
export function poner_recarga(f: (() => void) | null): void {
  recargar_actual = f ?? (() => globalThis.location.reload());
}
