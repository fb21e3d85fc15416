// The shape of a procedure's input as the web UI's contract can state it: which keys an object
// takes and which of them are required, or a free record. Used by the contract test.
import { z } from 'zod';

export function inputShape(procedure) {
  const schema = procedure._def.inputs?.[0];
  if (!schema) return { kind: 'none' };
  const json = z.toJSONSchema(schema, { unrepresentable: 'any', io: 'input' });
  const variants = json.anyOf ?? [json];
  const object = variants.find((v) => v.type === 'object');
  if (!object) return { kind: 'other' };
  if (!object.properties || (Object.keys(object.properties).length === 0 && object.additionalProperties !== false)) {
    return { kind: 'record' };
  }
  const required = new Set(object.required ?? []);
  return { kind: 'object', keys: Object.fromEntries(Object.keys(object.properties).sort().map((k) => [k, required.has(k)])) };
}

// Every procedure path of a router with its input shape.
export function procedureShapes(router) {
  return Object.fromEntries(Object.entries(router._def.procedures).map(([path, p]) => [path, inputShape(p)]));
}
