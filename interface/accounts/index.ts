// Bank, cash and card accounts, categories and movements: what other parts of the program call.
export {
  TIPOS_CUENTA_BANCO,
  crear_cuenta_banco,
  editar_cuenta_banco,
  reactivar_cuenta_banco,
  leer_cuentas_banco,
  nombre_subcuenta,
  type CambiosCuentaBanco,
  type CuentaBanco,
  type DatosCuentaBanco,
  type TipoCuentaBanco,
} from "./cuentas_banco";
export {
  crear_categoria,
  desactivar_categoria,
  leer_categorias,
  renombrar_categoria,
  type Categoria,
  type TipoCategoria,
} from "./categorias";
export {
  LIMITE_MOVIMIENTOS,
  anular_movimiento,
  armar_movimiento,
  leer_movimientos,
  monto_de_movimiento,
  registrar_movimiento,
  registrar_traslado,
  type DatosMovimiento,
  type DatosTraslado,
  type FiltroMovimientos,
  type Movimiento,
  type OrigenMovimiento,
  type TipoMovimiento,
} from "./movimientos";
export {
  armar_anulacion_movimiento,
  armar_movimiento_cobro,
  armar_movimiento_pago,
  comprobar_movimiento_libre,
  type OrigenDocumento,
} from "./movimientos_documento";
export { COMPROBACIONES_BANCOS } from "./auditoria_bancos";
export { elegida_o_primera } from "./reglas_pantallas";
export { AvisoSinCuenta, SelectorCuentaBanco } from "./SelectorCuentaBanco";
