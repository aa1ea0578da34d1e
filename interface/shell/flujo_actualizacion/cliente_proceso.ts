// The page's client of the host's process service, loaded on first use: the restart after an install.
import { invocar } from "../puente";

/** Starts the program again in its new version; on success the page goes away with the process. */
export async function reiniciar(): Promise<void> {
  await invocar("plugin:process|restart");
}
