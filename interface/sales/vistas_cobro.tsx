// The bodies of the tabs "Cobros" and "Cuentas por cobrar" of the sales section.
export { ListaCobros as VistaCobros } from "./ListaCobros";
export { VistaPorCobrar } from "./VistaPorCobrar";
