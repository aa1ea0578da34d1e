// The random walk of the books against their model (paseo_libros.ts), seeds 3 and 4.
import { describir_paseo } from "./paseo_libros";

describir_paseo([3, 4]);
