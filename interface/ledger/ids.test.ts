import { expect, it } from "vitest";

import { nuevo_id } from "./ids";

it("makes distinct version-4 UUIDs in lower case", () => {
  const vistos = new Set<string>();
  for (let i = 0; i < 500; i++) {
    const id = nuevo_id();
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    vistos.add(id);
  }
  expect(vistos.size).toBe(500);
});
