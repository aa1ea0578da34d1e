// ardel-cuenzo: the desktop program.
#include "ventana/arranque.h"

int main(int argc, char** argv) { return cuenzo::ventana::arrancar_aplicacion(argc, argv); }
