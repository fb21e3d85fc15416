// The stand-in's procedures and their input shapes, for the web UI's contract test.
import { buildAppRouter } from './channels/web-trpc.js';
import { procedureShapes } from './rpc/_shape.js';

export async function standInProcedureShapes() {
  return procedureShapes(await buildAppRouter({}));
}
