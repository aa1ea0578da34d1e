// The interface kit: the controls every screen is built from (class names are those of the style sheet,
// estilos.css), icons, the language menu and the theme button. Callers import from here only.
export * from "./avisos";
export * from "./botones";
export * from "./cajas_aviso";
export * from "./campos";
export * from "./dialogos";
export * from "./iconos";
export * from "./idioma_tema";
export * from "./montos";
export * from "./pagina";
export * from "./selector_moneda";
export * from "./selectores";
export * from "./tabla";
export * from "./tabla_larga";
export * from "./lector_paginas";
export * from "./usar_lista_paginada";
