// The update check and the rest of the update flow live in flujo_actualizacion/; start-up and the
// shell's periodic check import them from here. Loading it also puts the test step "actualizar" in place.
import "./flujo_actualizacion/paso_actualizar";

export {
  buscar_actualizacion,
  LIMITE_ACTUALIZACION_MS,
  type Actualizacion,
  type RespuestaActualizacion,
} from "./flujo_actualizacion/actualizacion";
