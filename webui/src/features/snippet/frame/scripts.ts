// The frame's scripts, built from frame/scripts/*.js (tools/frame-scripts.mjs): each the text of an
// expression whose value is the script's function, for the harness to call in the frame.
export { default as channelScript } from 'virtual:quellmoth-frame-script/channel';
export { default as errorScript } from 'virtual:quellmoth-frame-script/errors';
export { default as todoScript } from 'virtual:quellmoth-frame-script/todo';
export { default as cardScript } from 'virtual:quellmoth-frame-script/card';
export { default as cardReadyScript } from 'virtual:quellmoth-frame-script/cardReady';
export { default as dialogScript } from 'virtual:quellmoth-frame-script/dialogs';
export { default as fileScript } from 'virtual:quellmoth-frame-script/files';
export { default as sizeScript } from 'virtual:quellmoth-frame-script/size';
