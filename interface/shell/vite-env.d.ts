/// <reference types="vite/client" />
declare module "*.png" {
  const ruta: string;
  export default ruta;
}
