// The types of orden.mjs, for the benchmarks written in TypeScript.
export function azar_sembrado(semilla: number): () => number;
export function barajar<T>(lista: readonly T[], azar: () => number): T[];
