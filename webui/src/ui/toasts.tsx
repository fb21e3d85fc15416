// The toast area and its three kinds of notice: errors stay 10 s, other notices 4 s, and an
// action notice carries one button.
import { Bounce, ToastContainer, toast } from 'react-toastify';
import 'react-toastify/dist/ReactToastify.css';

export const ERROR_TOAST_MS = 10_000;
export const NOTICE_TOAST_MS = 4_000;

function Body({ title, text }: { title: string; text?: string }) {
  return (
    <div className="toast-body">
      <strong>{title}</strong>
      {text ? <div className="toast-text">{text}</div> : null}
    </div>
  );
}

export function showError(title: string, text?: string): void {
  toast.error(<Body title={title} text={text} />, { autoClose: ERROR_TOAST_MS });
}

export function showSuccess(title: string, text?: string): void {
  toast.success(<Body title={title} text={text} />, { autoClose: NOTICE_TOAST_MS });
}

export function showInfo(title: string, text?: string): void {
  toast.info(<Body title={title} text={text} />, { autoClose: NOTICE_TOAST_MS });
}

export function showAction(title: string, text: string, label: string, onAction: () => void): void {
  toast.success(
    ({ closeToast }) => (
      <div className="toast-body">
        <Body title={title} text={text} />
        <button
          type="button"
          onClick={() => {
            closeToast();
            onAction();
          }}
        >
          {label}
        </button>
      </div>
    ),
    { autoClose: NOTICE_TOAST_MS },
  );
}

export function ToastArea({ theme }: { theme: 'light' | 'dark' }) {
  return (
    <ToastContainer
      position="top-right"
      autoClose={NOTICE_TOAST_MS}
      hideProgressBar={false}
      newestOnTop={false}
      closeOnClick={false}
      pauseOnFocusLoss
      pauseOnHover
      draggable="touch"
      draggableDirection="x"
      draggablePercent={30}
      theme={theme}
      transition={Bounce}
      style={{ zIndex: 10050 }}
    />
  );
}
