#!/bin/bash
# Receipts and receivables clicked through the real program with WebKitWebDriver (lib/cobros.mjs): an
# invoice paid by two receipts (one refused above the balance first), a receipt voided, the receivables
# by age, a reminder opened as a mail link, the printed document, the e-invoice screen; the books pass
# the audit. Then the invoice is printed by the program itself (test step "imprimir") to a PDF that is
# read with pdftotext and turned into a picture with pdftoppm, and the mail link that reached the
# stand-in mail program is checked.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/comun.sh"
envolver "$0" "$@"

# A stand-in mail program for mailto: links, found by GIO through the private home: it writes the link
# it was given into the test folder.
preparar_recorrido() {
  local aplicaciones="$XDG_DATA_HOME/applications" guion="$tmp/correo-prueba"
  mkdir -p "$aplicaciones" "$XDG_CONFIG_HOME"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/correo.txt"\n' "$ARDEL_CUENZO_PRUEBA" >"$guion"
  chmod +x "$guion"
  printf '[Desktop Entry]\nType=Application\nName=Correo de prueba\nExec=%s %%u\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n' \
    "$guion" >"$aplicaciones/correo-prueba.desktop"
  printf '[Default Applications]\nx-scheme-handler/mailto=correo-prueba.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

recorrido_con_auditoria cobros "recorrido por Cobros" "$construccion/e2e"

if [[ -n ${ARDEL_CUENZO_PRUEBA:-} ]]; then
  # The invoice printed by the program's own print, without WebDriver (which the engine does not
  # print under), through the test step "imprimir": the host writes the PDF into the test folder.
  pdf="$ARDEL_CUENZO_PRUEBA/impresion.pdf"
  correr_paso "$construccion/ardel-cuenzo" "$ARDEL_CUENZO_PRUEBA" imprimir
  comprobar "el paso de impresión pide imprimir FAC-00001" "$ARDEL_CUENZO_PRUEBA/resultado-imprimir.json" \
    "assert.equal(r.ok, true, JSON.stringify(r)); assert.equal(r.numero, 'FAC-00001'); assert.equal(r.impresion, 'pedida');"
  # The step only asks for the print: whether it printed is what the file shows.
  if [[ -s $pdf && $(head -c 5 "$pdf") == %PDF- ]]; then bien "la impresión dejó un PDF"; else mal "la impresión dejó un PDF" "$pdf no es un PDF"; fi
  if [[ -s $pdf ]] && ! command -v pdftotext >/dev/null; then
    omitir "el PDF impreso lee como la factura" "falta pdftotext (paquete poppler-utils)"
  elif [[ -s $pdf ]]; then
    texto=$(pdftotext -layout "$pdf" - 2>/dev/null | tr -s ' ')
    cp "$pdf" "$construccion/e2e/cobros-factura.pdf"
    faltan=()
    for parte in "Taller Mora" "Factura" "FAC-00001" "Ana & Co" "ana@ejemplo.cr" "Diseño de logo" "Impresión de volantes" \
      "Subtotal" "Impuestos" "Total" "₡3 390,00" "Saldo" "Gracias por su preferencia"; do
      grep -qF -- "$parte" <<<"$texto" || faltan+=("$parte")
    done
    if ((${#faltan[@]} == 0)); then bien "el PDF impreso lee como la factura"; else mal "el PDF impreso lee como la factura" "faltan: ${faltan[*]}"; fi
    sobran=()
    for parte in "Ventas y cobros" "Panorama" "Cerrar" "Imprimir o guardar en PDF" "Bancos y movimientos"; do
      grep -qF -- "$parte" <<<"$texto" && sobran+=("$parte")
    done
    if ((${#sobran[@]} == 0)); then bien "el PDF no trae la pantalla de debajo del diálogo"; else mal "el PDF no trae la pantalla de debajo del diálogo" "sobran: ${sobran[*]}"; fi
    paginas=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    if [[ $paginas == 1 ]]; then bien "la factura ocupa una página"; else mal "la factura ocupa una página" "páginas: $paginas"; fi
    pdftoppm -png -r 60 -f 1 -l 1 "$pdf" "$construccion/e2e/cobros-factura" && echo "# página: $construccion/e2e/cobros-factura-1.png"
  else
    mal "la impresión dejó un PDF" "no hay $pdf (o falta pdftotext)"
  fi
  correo=$(cat "$ARDEL_CUENZO_PRUEBA/correo.txt" 2>/dev/null | head -1)
  if [[ $correo == mailto:ana%40ejemplo.cr\?subject=Recordatorio%20de%20pago%20%C2%B7%20factura%20FAC-00002\&body=Hola%2C%20Ana%20%26%20Co%3A%0A%0A* ]]; then
    bien "el programa de correo recibió el enlace con cada parte codificada"
  else
    mal "el programa de correo recibió el enlace con cada parte codificada" "${correo:-nada}"
  fi
fi
resumen
