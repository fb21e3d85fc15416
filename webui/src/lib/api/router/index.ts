// The shape of the backend's RPC procedures this web UI calls, for typing only: imported with
// `import type`, it never reaches the bundle. One file per namespace holds its procedures and
// the records they answer with; later screens add theirs there.
import { t } from './procedure';
import { claimRouter } from './claim';
import { shareRouter } from './share';
import { todoRegistryRouter } from './todoRegistry';
import { enrollRouter } from './enroll';
import { userRouter } from './user';
import { todoRouter } from './todo';
import { projectRouter } from './project';
import { waitRouter } from './wait';
import { commentRouter } from './comment';
import { contextRouter } from './context';
import { businessContextRouter } from './businessContext';
import { resourceRouter } from './resource';
import { hexGridRouter } from './hexGrid';
import { feedRouter } from './feed';
import { activationOfferRouter } from './activationOffer';
import { billingRouter } from './billing';
import { usageRouter } from './usage';
import { couponRouter } from './coupon';
import { agentSettingsRouter } from './agentSettings';
import { deviceRouter } from './device';
import { edgeRouter } from './edge';
import { apiKeyRouter } from './apiKey';
import { settingsRouter } from './settings';
import { frontendHostRouter } from './frontendHost';
import { onboardingRouter } from './onboarding';
import { rcloneOauthRouter } from './rcloneOauth';
import { metaOauthRouter } from './metaOauth';
import { sandboxRouter } from './sandbox';

// The router exists for its type alone (AppRouter): nothing of it reaches the bundle.
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- only `typeof appRouter` is used
const appRouter = t.router({
  claim: claimRouter,
  share: shareRouter,
  todoRegistry: todoRegistryRouter,
  enroll: enrollRouter,
  user: userRouter,
  todo: todoRouter,
  project: projectRouter,
  wait: waitRouter,
  comment: commentRouter,
  context: contextRouter,
  businessContext: businessContextRouter,
  resource: resourceRouter,
  hexGrid: hexGridRouter,
  feed: feedRouter,
  activationOffer: activationOfferRouter,
  billing: billingRouter,
  usage: usageRouter,
  coupon: couponRouter,
  agentSettings: agentSettingsRouter,
  device: deviceRouter,
  edge: edgeRouter,
  apiKey: apiKeyRouter,
  settings: settingsRouter,
  frontendHost: frontendHostRouter,
  onboarding: onboardingRouter,
  rcloneOauth: rcloneOauthRouter,
  metaOauth: metaOauthRouter,
  sandbox: sandboxRouter,
});
export type AppRouter = typeof appRouter;

export type * from './claim';
export type * from './share';
export type * from './todoRegistry';
export type * from './user';
export type * from './todo';
export type * from './project';
export type * from './wait';
export type * from './comment';
export type * from './context';
export type * from './businessContext';
export type * from './resource';
export type * from './hexGrid';
export type * from './feed';
export type * from './activationOffer';
export type * from './billing';
export type * from './usage';
export type * from './coupon';
export type * from './agentSettings';
export type * from './device';
export type * from './edge';
export type * from './apiKey';
export type * from './settings';
export type * from './onboarding';
export type * from './rcloneOauth';
