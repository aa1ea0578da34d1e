// The random walk of the books against their model (paseo_libros.ts), seeds 5 and 6.
import { describir_paseo } from "./paseo_libros";

describir_paseo([5, 6]);
