// Valid statement files in the shapes the program reads, for the seeded mutation test and the reading
// benchmark. Only tests and benchmarks import this file.
import type { CuentaDeExtracto } from "./prueba_conciliacion";

const cifras_es = (c: number) => {
  const [e, d] = (Math.abs(c) / 100).toFixed(2).split(".");
  return `${c < 0 ? "-" : ""}${e!.replace(/\B(?=(\d{3})+$)/g, ".")},${d}`;
};
const cifras_en = (c: number) => {
  const [e, d] = (Math.abs(c) / 100).toFixed(2).split(".");
  return `${c < 0 ? "-" : ""}${e!.replace(/\B(?=(\d{3})+$)/g, ",")}.${d}`;
};
const dia = (n: number) => String(n).padStart(2, "0");

export const DESCRIPCIONES_DE_FORMAS = ["Depósito en ventanilla", "Pago de luz, marzo", "Café Britt", "SINPE recibido", "Supermercado La Colonia", "Comisión", "Señal de TV",
  "Transferencia a ahorro", "Planilla", "Farmacia"];
export const MONTOS_DE_FORMAS = [15_000_000, -4_500_000, -350_075, 10_000_050, -2_512_345, -150_000, -890_000, -20_000_000, 45_000_000, -123_456];

export interface FormaDeExtracto {
  nombre: string;
  cuenta: CuentaDeExtracto;
  separador: string;
  texto: string;
}

/** Valid files in each shape the program reads: a semicolon file with debit, credit and balance
 * columns; a comma file with quoted descriptions and amounts and a reference; a tab file with a type
 * column; a card's export with a column per currency; a single signed amount with its balance, newest
 * first; an English bank export with debit and credit columns. Ten rows unless `filas` says, the ten
 * amounts and descriptions over again, each description followed by `relleno`. */
export function formas_de_extracto({ filas: cuantas = 10, relleno = "" }: { filas?: number; relleno?: string } = {}): FormaDeExtracto[] {
  const filas = Array.from({ length: cuantas }, (_, i) => ({
    monto: MONTOS_DE_FORMAS[i % 10]!,
    dia: 1 + (i % 28),
    descripcion: DESCRIPCIONES_DE_FORMAS[i % 10]! + relleno,
  }));
  const saldos: number[] = [];
  filas.reduce((saldo, f) => (saldos.push(saldo + f.monto), saldo + f.monto), 100_000_000);
  const lineas = (renglones: string[]) => renglones.join("\n") + "\n";
  return [
    {
      nombre: "debitos_creditos_saldo",
      cuenta: "banco",
      separador: ";",
      texto: lineas(["Fecha;Descripción;Débito;Crédito;Saldo", ...filas.map((f, i) =>
        `${dia(f.dia)}/03/2026;${f.descripcion.replace(",", "")};${f.monto < 0 ? cifras_es(-f.monto) : ""};${f.monto > 0 ? cifras_es(f.monto) : ""};${cifras_es(saldos[i]!)}`)]),
    },
    {
      nombre: "comillas_ingles",
      cuenta: "banco",
      separador: ",",
      texto: lineas(["Date,Description,Amount,Reference", ...filas.map((f, i) => `2026-03-${dia(f.dia)},"${f.descripcion}","${cifras_en(f.monto)}",REF-${i + 1}`)]),
    },
    {
      nombre: "tabulador_tipo",
      cuenta: "banco",
      separador: "\t",
      texto: lineas(["Fecha\tConcepto\tMonto\tTipo", ...filas.map((f) => `${dia(f.dia)}.03.2026\t${f.descripcion}\t${cifras_es(Math.abs(f.monto))}\t${f.monto < 0 ? "D" : "C"}`)]),
    },
    {
      nombre: "tarjeta_colones",
      cuenta: "tarjeta_crc",
      separador: ",",
      texto: lineas(["Date,Description,Local,Dollars", ...filas.map((f) =>
        `03/${dia(13 + ((f.dia - 1) % 18))}/2026,"${f.monto > 0 ? `Su pago, gracias${relleno}` : f.descripcion}","${cifras_en(-f.monto)}",`)]),
    },
    {
      nombre: "saldo_mas_nuevo_primero",
      cuenta: "banco",
      separador: ";",
      texto: lineas(["Fecha;Detalle;Monto;Saldo", ...filas.map((f, i) => `2026-03-${dia(f.dia)};${f.descripcion.replace(",", "")};${cifras_es(f.monto)};${cifras_es(saldos[i]!)}`).reverse()]),
    },
    {
      nombre: "ingles_debito_credito",
      cuenta: "banco",
      separador: ",",
      texto: lineas(["Transaction date,Transaction reference,Description of transactions,Transaction debit,Transaction credit", ...filas.map((f, i) =>
        `${dia(f.dia)}/03/2026,FT${26_000 + i},"${f.descripcion}",${f.monto < 0 ? `"${cifras_en(-f.monto)}"` : ""},${f.monto > 0 ? `"${cifras_en(f.monto)}"` : ""}`)]),
    },
  ];
}
