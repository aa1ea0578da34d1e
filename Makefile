# Ardel Cuenzo. `make run` builds and starts the program; `make test` builds and runs every suite.
SHELL := /bin/bash
BUILD := build
# The built interface, embedded in the program (a host-only build is made by hand with an empty
# CUENZO_INTERFAZ_DIST).
INTERFAZ_DIST := $(CURDIR)/interface/dist
# The feedback service's address (https), given to the page and to the window's content policy alike;
# empty: the build has none (make build COMENTARIOS_URL=https://...).
COMENTARIOS_URL ?=

.PHONY: all dependencias build run test bench install clean

all: build

dependencias:
	@scripts/instalar-dependencias

build: dependencias
	@VITE_COMENTARIOS_URL="$(COMENTARIOS_URL)" npm --prefix interface run build --silent
	@cmake -S . -B $(BUILD) -G Ninja -DCUENZO_INTERFAZ_DIST="$(INTERFAZ_DIST)" -DCUENZO_COMENTARIOS_URL="$(COMENTARIOS_URL)" >/dev/null
	@cmake --build $(BUILD)

run: build
	@if [[ ! -x $(BUILD)/ardel-cuenzo ]]; then echo "el programa aún no se construye: falta $(BUILD)/ardel-cuenzo" >&2; exit 1; fi
	$(BUILD)/ardel-cuenzo

test: build
	@CUENZO_BUILD=$(CURDIR)/$(BUILD) scripts/probar

bench: build
	@CUENZO_BUILD=$(CURDIR)/$(BUILD) scripts/medir

# The program, its desktop entry and its icons under PREFIX (default /usr/local); DESTDIR for packaging.
PREFIX ?= /usr/local
install: build
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)
	@if [[ -z "$(DESTDIR)" ]] && command -v gtk-update-icon-cache >/dev/null; then \
	  gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" || true; fi

clean:
	rm -rf $(BUILD)
