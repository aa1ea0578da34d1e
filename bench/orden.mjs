// The order of a round's cases, shared by every benchmark: each round runs its cases in an order of its
// own, shuffled by a seeded generator (so a run can be repeated), so that no case always runs right
// after the same other one, warmed or slowed by what that one left in the caches.

/** A small deterministic generator of numbers in [0, 1). */
export function azar_sembrado(semilla) {
  let s = semilla >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** A new list with the items of `lista` in an order drawn from `azar` (Fisher–Yates). */
export function barajar(lista, azar) {
  const orden = [...lista];
  for (let i = orden.length - 1; i > 0; i--) {
    const j = Math.floor(azar() * (i + 1));
    [orden[i], orden[j]] = [orden[j], orden[i]];
  }
  return orden;
}
