// Loaded into the bare page for bench/startup_window.sh's second memory reference: one function
// called often enough for the JavaScript engine to compile it, what running any script costs.
function next(x) {
  return x + 1;
}
var n = 0;
for (var i = 0; i < 2000000; i++) n = next(n);
document.body.dataset.n = String(n);
