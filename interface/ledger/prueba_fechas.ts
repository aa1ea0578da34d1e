// For tests: the date texts every writer of the books must refuse. Only tests import this file.

/** Texts that are not a day the books can keep: blank, half typed, rolled over, out of range, not text. */
export const FECHAS_MALAS: readonly unknown[] = [
  "",
  "   ",
  "2026",
  "2026-03",
  "2026-3-1",
  "2026-02-30",
  "2025-02-29",
  "2026-13-01",
  "2026-00-10",
  "2026-03-00",
  "0000-01-31",
  "1899-12-31",
  "3000-01-01",
  " 2026-03-01",
  "2026-03-01T10:00",
  "2026/03/01",
  "+2026-03-01",
  null,
  undefined,
  20260301,
];
