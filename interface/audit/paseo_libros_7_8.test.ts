// The random walk of the books against their model (paseo_libros.ts), seeds 7 and 8.
import { describir_paseo } from "./paseo_libros";

describir_paseo([7, 8]);
