import("./index-A1.js");
