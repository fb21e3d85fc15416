// The renderer's main-thread tasks while `fn` runs, from the browser's own trace of the page
// ("RunTask" events): the longest, and how many took 50 ms or more; and the most CPU time one
// task took (its thread time), which a loaded machine stretches less than a task's wall time.
export async function traced(page, fn) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
  const result = await fn();
  await cdp.send('Tracing.end');
  await done;
  await cdp.detach();
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const runs = events.filter((e) => e.ph === 'X' && e.name === 'RunTask' && main && e.pid === main.pid && e.tid === main.tid);
  const tasks = runs.map((e) => e.dur / 1000);
  const cpu = runs.map((e) => (e.tdur ?? e.dur) / 1000);
  return { result, longest: Math.max(0, ...tasks), over50: tasks.filter((d) => d >= 50).length, mostCpu: Math.max(0, ...cpu) };
}
