// The random walk of the books against their model (paseo_libros.ts), seeds 1 and 2.
import { describir_paseo } from "./paseo_libros";

describir_paseo([1, 2]);
