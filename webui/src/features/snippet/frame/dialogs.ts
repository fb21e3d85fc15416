// Frame side: the browser's own alert, confirm and prompt, said to come from the snippet. The
// desktop shell titles such a dialog with the application's address, so without this it reads as
// the application's own. A snippet that opens them again and again has the next ones answered at
// once (alert closed, confirm false, prompt null), as a browser does once the user asks it to
// stop a page's dialogs.
export const dialogScript = (label: string) => `(function(){
var W=window,who=${JSON.stringify(`“${label}” (a snippet in this chat) says:`)},MAX=3,SPAN=10000,times=[];
function allow(){var t=Date.now();while(times.length&&t-times[0]>=SPAN)times.shift();if(times.length>=MAX)return false;times.push(t);return true;}
function wrap(name,none){var f=W[name];Object.defineProperty(W,name,{configurable:false,writable:false,value:function(m){
if(!allow()){console.warn('Dialog refused: this snippet opened too many');return none;}
var a=[].slice.call(arguments);a[0]=who+'\\n\\n'+(m===undefined?'':String(m));return f.apply(W,a);}});}
wrap('alert',undefined);wrap('confirm',false);wrap('prompt',null);
})();`;
