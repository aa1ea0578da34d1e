// The reports and taxes: what other sections (planning, the overview, the assistant, the test driver)
// take from here.
export * from "./estados";
