// The page's entry: language and theme before the first drawing, then the start-up screen in #root.
import { render } from "preact";

import "./estilos.css";
import { PantallaArranque } from "./arranque";
import { idioma_inicial, iniciar_idioma } from "./idioma";
import { aplicar_tema, tema_inicial } from "./tema";

iniciar_idioma(idioma_inicial());
aplicar_tema(tema_inicial());

const raiz = document.getElementById("root");
if (raiz) render(<PantallaArranque />, raiz);
