export const a = "á";
