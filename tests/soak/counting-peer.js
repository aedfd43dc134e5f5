// The loopback test server with its Counter (ns=1;s=Device1.Counter) counting for the soak:
//   node counting-peer.js PORT      (run in the folder that holds server.js and node_modules)
// The counter is the number of whole SOAK_COUNTER_STEP_MS steps (default 2000) since
// SOAK_COUNTER_EPOCH_MS, so a restarted server goes on from the clock, not from 0: what the
// program receives can be set against the time it was published, and a value the server held
// while it was down was never published at all. A step of two publishing intervals means the
// program's 1000 ms subscription must see every value; faster values it may skip by design.
"use strict";
const path = require("path");
const opcua = require(path.join(process.cwd(), "node_modules", "node-opcua"));

const step = parseInt(process.env.SOAK_COUNTER_STEP_MS || "2000", 10);
const epoch = parseInt(process.env.SOAK_COUNTER_EPOCH_MS || String(Date.now()), 10);
const count = () => Math.floor((Date.now() - epoch) / step);

// server.js builds its address space and then starts the server: the counter joins in between.
const start = opcua.OPCUAServer.prototype.start;
opcua.OPCUAServer.prototype.start = async function (...args) {
    const counter = this.engine.addressSpace.findNode("ns=1;s=Device1.Counter");
    if (!counter) throw new Error("no ns=1;s=Device1.Counter in the test server");
    let last = null;
    const publish = () => {
        const n = count();
        if (n === last) return;
        last = n;
        counter.setValueFromSource(
            new opcua.Variant({ dataType: opcua.DataType.Int32, value: n }), opcua.StatusCodes.Good);
    };
    publish();
    setInterval(publish, 50);
    return start.apply(this, args);
};
require(path.join(process.cwd(), "server.js"));
