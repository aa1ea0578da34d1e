// Suppliers, expenses, payments and payables: what other parts of the program call.
export {
  anular_gasto,
  anular_pago,
  armar_pago,
  editar_gasto,
  consulta_gastos,
  leer_pagos,
  pagar_gasto,
  pago_desde_conciliacion,
  registrar_gasto,
  type CambiosGasto,
  type DatosGasto,
  type DatosPago,
  type EstadoGasto,
  type FilaGasto,
  type FilaPago,
  type GastoAPagar,
} from "./gastos";
export { archivar_proveedor, guardar_proveedor, leer_proveedores, type FilaProveedor } from "./proveedores";
export { cuentas_por_pagar, type FilaPorPagar } from "./por_pagar";
