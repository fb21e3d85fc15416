// A cloud recogniser as the engine sees it: it streams the microphone's audio to a provider over
// the provider's real-time socket and reports the user's turn as the provider hears it.

export interface CloudSttOptions {
  // The provider's socket address (the vendor's, unless a test build points elsewhere).
  url: string;
  // The short-lived token the backend issued for this provider. Sent only in the socket's
  // protocols list, never in the address, a log or storage.
  token: string;
  model: string;
  language: string;
  // Words the recognition should favour (empty for English).
  keyTerms: string[];
  // Deepgram's end-of-turn confidence threshold.
  eotThreshold: number;
  // Soniox's endpoint sensitivity (−1 waits longest, 1 ends soonest).
  endpointSensitivity: number;
  sampleRate: number;
  // The page's WebSocket unless given (tests outside a page give theirs).
  WebSocket?: new (url: string, protocols?: string | string[]) => WebSocket;
}

export interface CloudSttEvents {
  // The user's turn so far: its words, whether all of them are settled, and whether the
  // provider ended the turn (the next report starts a new one).
  turn(text: string, settled: boolean, ended: boolean): void;
  // The session is over, for this reason; nothing is reported after it.
  error(message: string): void;
}

export interface CloudRecognizer {
  // Settles once the socket is open and configured; rejects with the reason it could not be.
  readonly ready: Promise<void>;
  // One frame of 16-bit little-endian mono PCM at the options' sample rate.
  send(pcm: ArrayBuffer): void;
  // Ends the session the way the provider asks for; nothing is reported after it.
  close(): void;
}

// What a provider's protocol adds to the socket the session keeps.
export interface ProviderProtocol {
  name: string;
  url: string;
  protocols: string[];
  // What is sent as soon as the socket opens (Soniox's start request).
  opened(send: (data: string) => void): void;
  // One text message of the provider; throws ProviderFailure for an error the provider reports
  // and anything else for a message it cannot read.
  message(text: string, events: CloudSttEvents): void;
  // How the client asks the provider to end.
  finish(send: (data: string) => void): void;
  // Whether words of an unfinished turn have been heard.
  midTurn(): boolean;
}

export class ProviderFailure extends Error {}
