// The reference client of the OPC benchmark (node-opcua): subscribes the test server's variables
// Device1.Item0 … Item<N-1> as the program's OPC client does (one subscription, queue 1, one
// Publish stream) and takes every value into a table of last values, the work a client must do
// at the least. Usage: node client.js URL N SECONDS [publishingMs] [samplingMs]
// Prints "VALUES <count>" when the time is up, then exits.
"use strict";
const {
    OPCUAClient, MessageSecurityMode, SecurityPolicy, AttributeIds, TimestampsToReturn,
} = require("node-opcua");

const [url, itemsText, secondsText, publishingText, samplingText] = process.argv.slice(2);
const items = parseInt(itemsText || "1", 10);
const seconds = parseFloat(secondsText || "10");
const publishingMs = parseFloat(publishingText || "1000");
const samplingMs = parseFloat(samplingText || "-1");

async function main() {
    const client = OPCUAClient.create({
        endpointMustExist: false,
        securityMode: MessageSecurityMode.None,
        securityPolicy: SecurityPolicy.None,
        connectionStrategy: { maxRetry: 0 },
        keepSessionAlive: false,
    });
    await client.connect(url);
    const session = await client.createSession();
    const subscription = await session.createSubscription2({
        requestedPublishingInterval: publishingMs,
        requestedLifetimeCount: 60,
        requestedMaxKeepAliveCount: 10,
        maxNotificationsPerPublish: 0,
        publishingEnabled: true,
        priority: 0,
    });
    const nodes = [];
    for (let i = 0; i < items; i++)
        nodes.push({ nodeId: `ns=1;s=Device1.Item${i}`, attributeId: AttributeIds.Value });
    const last = new Array(items);
    let count = 0;
    const group = await subscription.monitorItems(
        nodes, { samplingInterval: samplingMs, queueSize: 1, discardOldest: true },
        TimestampsToReturn.Both);
    group.on("changed", (item, dataValue, index) => {
        last[index] = dataValue.value.value;
        count++;
    });
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    console.log(`VALUES ${count}`);
    process.exit(0);
}
main().catch((e) => { console.error("FATAL", e); process.exit(1); });
