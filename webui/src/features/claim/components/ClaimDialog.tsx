// Taking the shared project whose claim link was opened: the copy becomes the user's own project.
import { Dialog } from '../../../components/ui/dialog';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { appNavigate } from '../../../entities/workspace';
import { useRedeemClaim } from '../api/redeemClaim';
import { useClaimStore } from '../../../entities/projects';

export function ClaimDialog() {
  const claim = useClaimStore((s) => s.claim);
  const open = useClaimStore((s) => s.dialogOpen);
  const close = useClaimStore((s) => s.closeClaimDialog);
  const endClaim = useClaimStore((s) => s.endClaim);
  const redeem = useRedeemClaim();
  if (!claim || !open) return null;

  const onClaim = () =>
    redeem.mutate(
      { token: claim.token },
      {
        onSuccess: ({ newProjectId }) => {
          endClaim();
          appNavigate(`/${newProjectId}`);
        },
        onError: (e) => showError('Error', errorText(e)),
      },
    );

  return (
    <Dialog title={`Claim ${claim.name}`} onClose={close} className="claim-dialog">
      <p>You are looking at a shared project. Claim it to get your own copy to edit and run.</p>
      <div className="dialog-buttons">
        <button type="button" onClick={close}>
          Not now
        </button>
        <button type="button" className="primary" data-autofocus disabled={redeem.isPending} onClick={onClaim}>
          {redeem.isPending ? 'Claiming…' : 'Claim project'}
        </button>
      </div>
    </Dialog>
  );
}
